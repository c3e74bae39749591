// Input, painting, slots and pop-ups where a handler's answer bends the plain path: what the
// window system is asked and what the elements are told must stay as on the plain path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::W;
using rec::Log;

class CaptureHolderDestroyedTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        env = Env("env");
        rec::SetEnvWindow(env, window);
    }
    void TearDown() override {
        KZUISetGValue(GV_CAPTURE, 0);
        PlatReleaseCapture();
        EnvTest::TearDown();
    }
    // A widget the test does not hold: its only reference is the caller's.
    Handle* Loose(const std::string& label) {
        Handle* w = rec::MakeWidget(label);
        Handle* word = env;
        Elem(w, ELEM_SET_ENV, 0, W(&word));
        return w;
    }
    Handle* env = nullptr;
};

// The capture's loser lets go of the capture's holder when it hears it lost the capture:
// either of itself, or of another element it first handed the capture to. That destruction
// empties the slot quietly while the clearing call is still running, and the clearing call
// must still release the window capture that the slot stood for.
TEST_F(CaptureHolderDestroyedTest, ClearingTheCaptureReleasesItEvenWhenAHandlerDestroysTheHolder) {
    struct Case {
        const char* name;
        bool handOn;  // the loser first hands the capture to another element
        std::vector<std::string> story;
    } cases[] = {
        {"the loser releases itself", false, {"a ELEM_NOTIFY 9 0", "a FINISH"}},
        {"the loser hands the capture on and releases the new holder", true,
         {"a ELEM_NOTIFY 9 0", "c ELEM_NOTIFY 14 0", "c FINISH"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        static Handle* a;
        static Handle* c;
        a = Loose("a");
        c = k.handOn ? Loose("c") : nullptr;
        rec::SetHook(a, [](Handle* self, uint32_t family, uint32_t selector, KZWord kind, KZWord,
                           KZWord* result) {
            if (family != FAM_ELEM || selector != ELEM_NOTIFY || kind != EV_CAPTURE_LOST) return false;
            *result = 0;
            if (c) {
                Handle* next = c;
                c = nullptr;
                KZUISetGValue(GV_CAPTURE, W(next));
                KZRelease(next);  // its last reference
                return false;
            }
            KZRelease(self);  // the last reference
            return true;
        });
        KZUISetGValue(GV_CAPTURE, W(a));
        ASSERT_EQ(ProbeGetCapture(), window);
        Log().Clear();
        KZUISetGValue(GV_CAPTURE, 0);
        EXPECT_EQ(Log().Lines({"ELEM_NOTIFY", "FINISH"}), k.story);
        EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
        EXPECT_EQ(ProbeGetCapture(), nullptr) << "the window capture was released";
        if (k.handOn) KZRelease(a);
        PlatReleaseCapture();
    }
}

}  // namespace
