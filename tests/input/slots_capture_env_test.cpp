// The capture slot with real environments: the window capture goes to the window that the UI
// manager registered the element's environment under, and to none once the environment has
// left its window.
#include <gtest/gtest.h>

#include "support/env_fixture.h"
#include "support/layout_files.h"

namespace {

using envtest::W;
using rec::Log;

class EnvCaptureTest : public envtest::EnvTest {
protected:
    void TearDown() override {
        KZUISetGValue(GV_CAPTURE, 0);
        EnvTest::TearDown();
    }
    // A widget in the root of env.
    Handle* In(Handle* env, const std::string& label) {
        Handle* w = Widget(label);
        Attach(w, RootOf(env));
        return w;
    }
};

TEST_F(EnvCaptureTest, TheCaptureGoesToTheRegisteredWindow) {
    KZWindow other = NewWindow(400, 20, 100, 100);
    Handle* a = In(EnvWithRoot("envA", window, 0, 0, 100, 100), "a");
    Handle* b = In(EnvWithRoot("envB", other, 0, 0, 100, 100), "b");
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(ProbeGetCapture(), window);
    KZUISetGValue(GV_CAPTURE, W(b));
    EXPECT_EQ(ProbeGetCapture(), other);
    KZUISetGValue(GV_CAPTURE, 0);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
}

TEST_F(EnvCaptureTest, AnEnvironmentThatLeftItsWindowTakesNoWindowCapture) {
    Handle* env = EnvWithRoot("env", window, 0, 0, 100, 100);
    Handle* a = In(env, "a");
    ASSERT_EQ(UnregisterEnv(env), 1);
    Log().Clear();
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(ProbeGetCapture(), nullptr);
    EXPECT_EQ(Log().Count("a ELEM_NOTIFY 14 0"), 1) << "the gain is sent all the same";
    EXPECT_EQ(Flags(a), EF_CAPTURED);
}

TEST_F(EnvCaptureTest, ALoadedEnvironmentsWidgetCapturesItsWindow) {
    envtest::LayoutFiles files;
    Handle* env = Own(KZCreateEnv(window, envtest::Wide(files.Write("cata { elem { } rwid { name { w } } }"))));
    ASSERT_NE(env, nullptr);
    Handle* w = envtest::H(KZInterface(RootOf(env), FAM_CATA, CATA_FIND, 0, W("w")));
    ASSERT_NE(w, nullptr);
    KZUISetGValue(GV_CAPTURE, W(w));
    EXPECT_EQ(ProbeGetCapture(), window);
}

}  // namespace
