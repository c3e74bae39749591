// The capture slot and the window system's capture, on real windows of both platforms: the
// capture follows the element's environment's window, clearing the slot releases it, and a
// destroyed element's quiet clear leaves it alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/probe.h"
#include "support/recording.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

// Sets, moves and clears the capture slot and compares the slot's value, the window system's own
// capture as read by ProbeGetCapture, and the element's EF_CAPTURED flag. The fixture ties env1 to
// window1 and env2 to window2, and PlacedIn puts a widget into an environment, which decides the
// window its capture goes to. Slot and window capture are separate states, so one test also
// changes the window capture directly to see whether the slot's code touches it.
KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }

intptr_t KZ_WINAPI PlainProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return ProbeDefProc(w, msg, wParam, lParam);
}

class CaptureTest : public rec::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        window1 = ProbeCreateWindow(PlainProc, 10, 10, 200, 100);
        window2 = ProbeCreateWindow(PlainProc, 300, 10, 200, 100);
        ASSERT_NE(window1, nullptr);
        ASSERT_NE(window2, nullptr);
        env1 = Env("env1");
        env2 = Env("env2");
        rec::SetEnvWindow(env1, window1);
        rec::SetEnvWindow(env2, window2);
    }
    void TearDown() override {
        // The slot borrows its element and clearing it notifies that element, so this comes before
        // the base class lets go of the widgets.
        KZUISetGValue(GV_CAPTURE, 0);
        RecordingTest::TearDown();
        ProbeReset();
    }
    Handle* PlacedIn(Handle* env, const std::string& label) {
        Handle* w = Widget(label);
        // ELEM_SET_ENV takes the address of a variable that holds the environment, not the
        // environment itself.
        Handle* word = env;
        Elem(w, ELEM_SET_ENV, 0, W(&word));
        return w;
    }
    KZWindow window1 = nullptr, window2 = nullptr;
    Handle *env1 = nullptr, *env2 = nullptr;
};

TEST_F(CaptureTest, TheCaptureFollowsTheElementsWindow) {
    Handle* a = PlacedIn(env1, "a");
    Handle* b = PlacedIn(env2, "b");
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(ProbeGetCapture(), window1);
    EXPECT_EQ(Flags(a), EF_CAPTURED);
    // While a hears that it lost the capture, the window capture has not moved yet.
    static KZWindow seen;
    seen = nullptr;
    rec::SetHook(a, [](Handle*, uint32_t family, uint32_t selector, KZWord kind, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && kind == EV_CAPTURE_LOST) seen = ProbeGetCapture();
        // False lets the element handle the notification as usual, which is what clears a's flag.
        return false;
    });
    KZUISetGValue(GV_CAPTURE, W(b));
    EXPECT_EQ(seen, window1);
    EXPECT_EQ(ProbeGetCapture(), window2);
    EXPECT_EQ(Flags(a), 0u);
    EXPECT_EQ(Flags(b), EF_CAPTURED);
}

TEST_F(CaptureTest, SettingTheSlotToItsOwnValueMakesNoCaptureCall) {
    Handle* a = PlacedIn(env1, "a");
    KZUISetGValue(GV_CAPTURE, W(a));
    PlatSetCapture(window2);  // the host moves the window capture behind the slot's back
    Log().Clear();
    // A second SetCapture here would bring the capture back to window1.
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(ProbeGetCapture(), window2) << "no SetCapture";
    EXPECT_TRUE(Log().Lines().empty());
    KZUISetGValue(GV_CAPTURE, 0);
    PlatSetCapture(window1);  // a capture the library never set, with the slot empty
    KZUISetGValue(GV_CAPTURE, 0);
    EXPECT_EQ(ProbeGetCapture(), window1) << "an empty slot cleared again: no ReleaseCapture";
    // The slot is empty, so the clear in TearDown would not release this capture.
    PlatReleaseCapture();
}

TEST_F(CaptureTest, ClearingTheSlotReleasesTheWindowCapture) {
    Handle* a = PlacedIn(env1, "a");
    KZUISetGValue(GV_CAPTURE, W(a));
    KZUISetGValue(GV_CAPTURE, 0);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
}

TEST_F(CaptureTest, HidingTheCapturingElementReleasesTheWindowCapture) {
    Handle* a = PlacedIn(env1, "a");
    Elem(a, ELEM_SHOW, 1);
    KZUISetGValue(GV_CAPTURE, W(a));
    // Hiding empties the slot in the ordinary, announced way and so releases the window capture;
    // destruction, tested further down, does not.
    Elem(a, ELEM_SHOW, 0);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
}

TEST_F(CaptureTest, AnElementWithoutAnEnvironmentTakesNoWindowCapture) {
    Handle* loose = Widget("loose");
    KZUISetGValue(GV_CAPTURE, W(loose));
    EXPECT_EQ(ProbeGetCapture(), nullptr);
    EXPECT_EQ(Flags(loose), 0u);
}

TEST_F(CaptureTest, AnEnvironmentWithoutAWindowStillSendsTheGain) {
    // The gain depends on the environment, not on the window: a gets its flag here, while the
    // loose widget above, with no environment, does not.
    Handle* bare = Env("bare");
    Handle* a = PlacedIn(bare, "a");
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(ProbeGetCapture(), nullptr);
    EXPECT_EQ(Flags(a), EF_CAPTURED);
}

TEST_F(CaptureTest, DestroyingTheCapturingElementLeavesTheWindowCaptureAlone) {
    // MakeWidget leaves the only reference with the test, so the KZRelease below destroys the
    // widget.
    Handle* a = rec::MakeWidget("a");
    Handle* word = env1;
    Elem(a, ELEM_SET_ENV, 0, W(&word));
    KZUISetGValue(GV_CAPTURE, W(a));
    Log().Clear();
    KZRelease(a);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(ProbeGetCapture(), window1) << "a quiet clear makes no capture call";
    EXPECT_THAT(Log().Lines(), ElementsAre("a FINISH"));
}

}  // namespace
