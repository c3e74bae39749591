// The capture slot's calls into the window system, counted by the headless kit: every clear
// of a held capture slot is one ReleaseCapture, whoever set the window capture; a clear of an
// empty slot, a quiet clear and a destruction are none.
#include <gtest/gtest.h>

#include "kzui/headless.h"
#include "support/recording.h"

namespace {

KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }

KZWord KZ_CALL HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

class CaptureReleaseTest : public rec::RecordingTest {
protected:
    void SetUp() override {
        KZHReset();  // before the library starts: its own windows must survive
        RecordingTest::SetUp();
        window = KZHCreateWindow(HostProc, 0, 0, 100, 100);
        ASSERT_NE(window, nullptr);
        env = Env("env");
        rec::SetEnvWindow(env, window);
    }
    void TearDown() override {
        RecordingTest::TearDown();
        KZHReset();
    }
    Handle* Placed(const std::string& label) {
        Handle* w = Widget(label);
        Handle* word = env;
        Elem(w, ELEM_SET_ENV, 0, W(&word));
        return w;
    }
    KZWindow window = nullptr;
    Handle* env = nullptr;
};

TEST_F(CaptureReleaseTest, ClearingReleasesEvenACaptureTheLibraryNeverSet) {
    Handle* loose = Widget("loose");  // no environment: no SetCapture
    KZUISetGValue(GV_CAPTURE, W(loose));
    EXPECT_EQ(KZHGetCapture(), nullptr);
    const int32_t before = KZHCaptureReleases();
    KZUISetGValue(GV_CAPTURE, 0);
    EXPECT_EQ(KZHCaptureReleases(), before + 1);
    KZUISetGValue(GV_CAPTURE, 0);
    EXPECT_EQ(KZHCaptureReleases(), before + 1) << "already empty: nothing happens";
}

TEST_F(CaptureReleaseTest, MovingTheCaptureReleasesNothing) {
    Handle* a = Placed("a");
    Handle* b = Placed("b");
    KZUISetGValue(GV_CAPTURE, W(a));
    const int32_t before = KZHCaptureReleases();
    KZUISetGValue(GV_CAPTURE, W(b));
    EXPECT_EQ(KZHCaptureReleases(), before);
    EXPECT_EQ(KZHGetCapture(), window);
}

TEST_F(CaptureReleaseTest, SwitchingOffReleasesOnceAndOnlyTheCaptureSlotDoes) {
    Handle* a = Placed("a");
    Elem(a, ELEM_ENABLE, 1);
    KZUISetGValue(GV_CAPTURE, W(a));
    KZUISetGValue(GV_HOVER, W(a));
    KZUISetGValue(GV_FOCUS, W(a));
    const int32_t before = KZHCaptureReleases();
    Elem(a, ELEM_ENABLE, 0);
    EXPECT_EQ(KZHCaptureReleases(), before + 1);
    EXPECT_EQ(KZHGetCapture(), nullptr);
}

TEST_F(CaptureReleaseTest, DestructionAndQuietClearsMakeNoCaptureCall) {
    Handle* a = rec::MakeWidget("a");
    Handle* word = env;
    Elem(a, ELEM_SET_ENV, 0, W(&word));
    KZUISetGValue(GV_CAPTURE, W(a));
    const int32_t before = KZHCaptureReleases();
    KZRelease(a);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(KZHCaptureReleases(), before);
    EXPECT_EQ(KZHGetCapture(), window);
}

}  // namespace
