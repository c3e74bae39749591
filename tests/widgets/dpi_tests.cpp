// DPI: a frame opens at its size times its DPI's factor, its layout fits at that factor and its
// looks (font, frame width, spacing) are drawn at it; a DPI change moves the window to the
// suggested rectangle and refits it; a host's window does the same through KZWWindowMessage.
// Pixels are judged at 96, 120, 144 and 192 DPI on the headless platform.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kzui/widgets.h"
#include "scratch_file.h"
#include "text.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif

namespace {

const char kLayout[] =
    "cata { elem { size { x { 200 } y { 100 } } }\n"
    "  butn { text { \"Hello\" } elem { name { b } orig { x { 20 } y { 30 } }"
    " size { x { 80 } y { 30 } } } }\n"
    "}\n";
// Colours that tell the button's box, its frame and its text apart.
constexpr uint32_t kBackground = 0xf0f0f0, kButton = 0x0000f0, kFrame = 0x00f000;
const char kLooks[] =
    "background #f0f0f0\nbutton #0000f0\nbutton-hover #0000f0\nframe #00f000\n"
    "default-frame #00f000\ntext #101010\nframe-width 1\n";

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Height() const { return bottom - top; }
};

// What a picture shows of the button: the box of every pixel that is not background, the box
// of its text (pixels inside it that are neither the button's nor its frame's colour) and the
// frame's width at its left edge, along the row through the middle of the box.
struct Measure {
    Box button, text;
    int frame = 0;
};

Measure MeasurePicture(KZWPicture* picture) {
    Measure m;
    const int w = KZWPictureWidth(picture), h = KZWPictureHeight(picture);
    bool any = false, anyText = false;
    auto grow = [](Box* b, bool* seen, int x, int y) {
        if (!*seen) *b = Box{x, y, x + 1, y + 1};
        b->left = std::min(b->left, x);
        b->top = std::min(b->top, y);
        b->right = std::max(b->right, x + 1);
        b->bottom = std::max(b->bottom, y + 1);
        *seen = true;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (KZWPicturePixel(picture, x, y) != kBackground) grow(&m.button, &any, x, y);
    for (int y = m.button.top; y < m.button.bottom; ++y)
        for (int x = m.button.left; x < m.button.right; ++x) {
            const uint32_t p = KZWPicturePixel(picture, x, y);
            if (p != kButton && p != kFrame) grow(&m.text, &anyText, x, y);
        }
    const int middle = (m.button.top + m.button.bottom) / 2;
    for (int x = m.button.left; x < m.button.right && KZWPicturePixel(picture, x, middle) == kFrame;
         ++x)
        ++m.frame;
    return m;
}

class DpiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KZWInit(), 1);
        base_ = std::string("dpi_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterised names hold a '/'.
        std::replace(base_.begin(), base_.end(), '/', '_');
        Write(base_ + ".kzd", kLayout);
        Write(base_ + ".kzi", kLooks);
    }
    void TearDown() override {
        KZWDestroyWindow(frame_);
        KZWUninit();
#ifndef _WIN32
        KZHSetSystemDpi(96);
#endif
        for (const std::string& f : files_) remove(f.c_str());
    }
    void Write(const std::string& name, const std::string& bytes) {
        kzscratch::Write(name, bytes);
        files_.push_back(name);
    }
    KZWFrame* Open() {
        frame_ = KZWCreateWindow(kzw::Widen(base_).c_str(), nullptr, 200, 100);
        return frame_;
    }
    Measure Paint() {
        KZWPaintPicture(KZWFramePicture(frame_), KZWFrameEnvironment(frame_));
        return MeasurePicture(KZWFramePicture(frame_));
    }
    KZSize RootSize() {
        Handle* root = reinterpret_cast<Handle*>(
            KZInterface(KZWFrameEnvironment(frame_), FAM_BASE, ENV_ROOT, 0, 0));
        KZSize size = {0, 0};
        KZInterface(root, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
        return size;
    }
    std::string base_;
    std::vector<std::string> files_;
    KZWFrame* frame_ = nullptr;
};

// The button at 96 DPI, what the other DPIs are compared with.
constexpr Box kButtonAt96 = {20, 30, 100, 60};

void ExpectScaled(const Box& at96, const Box& got, double factor, const char* what) {
    EXPECT_NEAR(got.left, at96.left * factor, 1.0) << what;
    EXPECT_NEAR(got.top, at96.top * factor, 1.0) << what;
    EXPECT_NEAR(got.right, at96.right * factor, 1.0) << what;
    EXPECT_NEAR(got.bottom, at96.bottom * factor, 1.0) << what;
}

TEST_F(DpiTest, AtNinetySixDpiTheWindowIsItsDesignSize) {
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    EXPECT_EQ(KZWGetWindowDpi(KZWFrameWindow(frame_)), 96u);
    EXPECT_EQ(KZWPictureWidth(KZWFramePicture(frame_)), 200);
    EXPECT_EQ(KZWPictureHeight(KZWFramePicture(frame_)), 100);
    const Measure m = Paint();
    ExpectScaled(kButtonAt96, m.button, 1.0, "button");
    EXPECT_EQ(m.frame, 1);
    EXPECT_GT(m.text.Height(), 5);
}

TEST_F(DpiTest, KZWSetWindowDpiChecksItsArguments) {
    EXPECT_EQ(KZWGetWindowDpi(nullptr), 0u);
    EXPECT_EQ(KZWSetWindowDpi(nullptr, 144), 0);
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    KZWindow w = KZWFrameWindow(frame_);
    EXPECT_EQ(KZWSetWindowDpi(w, 23), 0);
    EXPECT_NE(std::string(KZWLastError()).find("24 to 1536"), std::string::npos);
    EXPECT_EQ(KZWSetWindowDpi(w, 1537), 0);
    EXPECT_EQ(KZWGetWindowDpi(w), 96u);  // refused: nothing changed
    EXPECT_EQ(KZWPictureWidth(KZWFramePicture(frame_)), 200);
}

// A DPI given by the host reaches a frame as a monitor change does: the window takes the
// rectangle scaled, the layout fits to it and the looks are drawn at the new factor; 0 gives
// the window back its monitor's DPI and its size.
TEST_F(DpiTest, ADpiChangeResizesRefitsAndRedrawsTheFrame) {
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    KZWindow w = KZWFrameWindow(frame_);
    const Measure before = Paint();
    ASSERT_EQ(KZWSetWindowDpi(w, 192), 1);
    EXPECT_EQ(KZWGetWindowDpi(w), 192u);
    const int32_t width = KZWPictureWidth(KZWFramePicture(frame_));
    const int32_t height = KZWPictureHeight(KZWFramePicture(frame_));
    // The whole frame doubles; on Windows its borders are part of what doubles.
    EXPECT_GE(width, 390);
    EXPECT_GE(height, 190);
    EXPECT_EQ(RootSize().cx, width);
    EXPECT_EQ(RootSize().cy, height);
    const Measure after = Paint();
    const double fit = std::min(width / 200.0, height / 100.0);
    ExpectScaled(kButtonAt96, after.button, fit, "button");
    EXPECT_EQ(after.frame, 2);
    EXPECT_NEAR(after.text.Height(), before.text.Height() * 2.0, 1.5);
    ASSERT_EQ(KZWSetWindowDpi(w, 0), 1);
    EXPECT_EQ(KZWGetWindowDpi(w), 96u);
    EXPECT_NEAR(KZWPictureWidth(KZWFramePicture(frame_)), 200, 1);
    const Measure back = Paint();
    EXPECT_EQ(back.frame, 1);
    EXPECT_EQ(back.text.Height(), before.text.Height());
}

// A BMP file of one row: a black pixel, then a white one.
std::string BlackWhiteBmp() {
    std::string b(54 + 8, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    b[26] = 1;
    b[28] = 24;
    b[57] = b[58] = b[59] = '\xff';  // the second pixel: white
    return b;
}

// A picture drawn at a whole multiple of its size (twice it, at 192 DPI) keeps its pixels
// sharp; at any other factor it is scaled smoothly, its colours blended where pixels meet.
TEST_F(DpiTest, ImagesStaySharpAtWholeMultiplesAndScaleSmoothlyOtherwise) {
    Write(base_ + ".bmp", BlackWhiteBmp());
    Write(base_ + ".kzd", "cata { elem { size { x { 200 } y { 100 } } }\n"
                          " imag { file { " + base_ + ".bmp } elem { orig { x { 0 } y { 0 } }"
                          " size { x { 40 } y { 10 } } } }\n"
                          " imag { file { " + base_ + ".bmp } elem { orig { x { 0 } y { 50 } }"
                          " size { x { 45 } y { 10 } } } } }\n");
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    KZWPicture* p = KZWFramePicture(frame_);
    Paint();
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(KZWPicturePixel(p, x, 5), x < 20 ? 0x000000u : 0xffffffu) << "x " << x;
#ifndef _WIN32
    // 22.5 times: the pixels near the middle are neither black nor white, and grow lighter.
    int blended = 0;
    uint32_t last = 0;
    for (int x = 0; x < 45; ++x) {
        const uint32_t c = KZWPicturePixel(p, x, 55) & 0xff;
        EXPECT_GE(c, last) << "x " << x;
        last = c;
        if (c != 0 && c != 0xff) ++blended;
    }
    EXPECT_GT(blended, 2);
    EXPECT_EQ(KZWPicturePixel(p, 0, 55), 0x000000u);
    EXPECT_EQ(KZWPicturePixel(p, 44, 55), 0xffffffu);
#endif
}

#ifndef _WIN32
// A window of the host's that shows a library environment, refitting it on WM_SIZE as the
// guide's host does and handing everything else to KZWWindowMessage.
Handle* g_hostEnv = nullptr;
int g_sizes = 0;
KZWord HostProc(KZWindow w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == KZ_WM_SIZE) {
        ++g_sizes;
        if (g_hostEnv)
            KZWFitRoot(g_hostEnv, static_cast<int32_t>(lParam & 0xFFFF),
                       static_cast<int32_t>((lParam >> 16) & 0xFFFF));
        return 0;
    }
    int32_t handled = 0;
    const KZWord answer = KZWWindowMessage(w, message, wParam, lParam, &handled);
    return handled ? answer : KZHDefWindowProc(w, message, wParam, lParam);
}

struct DpiCase {
    uint32_t dpi;
    int frame;  // the frame's width in pixels: 1 at 96 DPI, rounded at the factor
};

class DpiAtTest : public DpiTest, public ::testing::WithParamInterface<DpiCase> {};

// The window opens at 200 x 100 times the factor; the button's rectangle and its text's
// height scale by it within a pixel; the frame is as wide as the factor makes it.
TEST_P(DpiAtTest, AFrameOpensAndDrawsAtItsWindowsDpi) {
    const Measure at96 = [this] {
        EXPECT_NE(Open(), nullptr) << KZWLastError();
        const Measure m = Paint();
        KZWDestroyWindow(frame_);
        frame_ = nullptr;
        return m;
    }();
    const DpiCase c = GetParam();
    const double factor = c.dpi / 96.0;
    KZHSetSystemDpi(c.dpi);
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    EXPECT_EQ(KZWGetWindowDpi(KZWFrameWindow(frame_)), c.dpi);
    EXPECT_EQ(KZWPictureWidth(KZWFramePicture(frame_)), static_cast<int32_t>(200 * factor + 0.5));
    EXPECT_EQ(KZWPictureHeight(KZWFramePicture(frame_)), static_cast<int32_t>(100 * factor + 0.5));
    const Measure m = Paint();
    ExpectScaled(kButtonAt96, m.button, factor, "button");
    EXPECT_NEAR(m.text.Height(), at96.text.Height() * factor, 1.0);
    EXPECT_EQ(m.frame, c.frame);
    // The text stays inside the button, clear of its frame.
    EXPECT_GT(m.text.left, m.button.left + m.frame);
    EXPECT_LT(m.text.right, m.button.right - m.frame);
}

INSTANTIATE_TEST_SUITE_P(FourDpis, DpiAtTest,
                         ::testing::Values(DpiCase{96, 1}, DpiCase{120, 1}, DpiCase{144, 2},
                                           DpiCase{192, 2}),
                         [](const ::testing::TestParamInfo<DpiCase>& info) {
                             return std::to_string(info.param.dpi);
                         });

// What a host gave a window goes with the library: a window whose procedure never hands the
// library its destruction cannot pass the DPI on to a later library's windows. A window that
// is gone has none.
TEST_F(DpiTest, AGivenDpiEndsWithTheLibrary) {
    KZWindow w = KZHCreateWindow(KZHDefWindowProc, 0, 0, 100, 50);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(KZWSetWindowDpi(w, 144), 1);
    EXPECT_EQ(KZWGetWindowDpi(w), 144u);
    KZWUninit();
    ASSERT_EQ(KZWInit(), 1);
    EXPECT_EQ(KZWGetWindowDpi(w), 96u);
    KZHDestroyWindow(w);
    EXPECT_EQ(KZWGetWindowDpi(w), 0u);
}

// The kit's DPI change (a move to another monitor) sends WM_DPICHANGED with the rectangle
// scaled: the frame takes it at once and draws at the new factor.
TEST_F(DpiTest, TheKitsDpiChangeMovesTheFrameToTheSuggestedRectangle) {
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    KZWindow w = KZWFrameWindow(frame_);
    ASSERT_EQ(KZHSetWindowDpi(w, 144), 1);
    EXPECT_EQ(KZWGetWindowDpi(w), 144u);
    EXPECT_EQ(KZWPictureWidth(KZWFramePicture(frame_)), 300);
    EXPECT_EQ(KZWPictureHeight(KZWFramePicture(frame_)), 150);
    // The whole window waits to be painted again, at the new size.
    KZRect pending = {0, 0, 0, 0};
    ASSERT_EQ(KZHGetUpdateRect(w, &pending), 1);
    EXPECT_EQ(pending.right - pending.left, 300);
    EXPECT_EQ(pending.bottom - pending.top, 150);
    ExpectScaled(kButtonAt96, Paint().button, 1.5, "button");
}

// A host's window: KZWLoad draws at the window's DPI from the start; a DPI change moves the
// window, and the host's own refit on WM_SIZE brings the looks to the new factor. When the
// suggested client size is the current one, WM_SIZE is sent all the same.
TEST_F(DpiTest, AHostsWindowTakesTheDpiThroughItsOwnRefit) {
    KZHSetSystemDpi(120);
    KZWindow w = KZHCreateWindow(HostProc, 0, 0, 250, 125);
    ASSERT_NE(w, nullptr);
    g_hostEnv = KZWLoad(w, kzw::Widen(base_).c_str());
    ASSERT_NE(g_hostEnv, nullptr) << KZWLastError();
    KZWFitRoot(g_hostEnv, 250, 125);
    KZWPicture* picture = KZWCreatePicture(300, 150);
    auto paint = [&] {
        KZWPaintPicture(picture, g_hostEnv);
        return MeasurePicture(picture);
    };
    ExpectScaled(kButtonAt96, paint().button, 1.25, "at 120");
    const int textAt120 = paint().text.Height();
    g_sizes = 0;
    ASSERT_EQ(KZHSetWindowDpi(w, 144), 1);
    EXPECT_EQ(g_sizes, 1);
    const Measure at144 = paint();
    ExpectScaled(kButtonAt96, at144.button, 1.5, "at 144");
    EXPECT_NEAR(at144.text.Height(), textAt120 * 1.2, 1.0);
    // A change whose suggested rectangle is the window's own: no resize, but a refit.
    KZWSetWindowDpi(w, 192);
    g_sizes = 0;
    const KZRect same = {0, 0, 300, 150};
    KZHSend(w, KZ_WM_DPICHANGED, 192 | (192 << 16), reinterpret_cast<intptr_t>(&same));
    EXPECT_EQ(g_sizes, 1);
    EXPECT_EQ(paint().frame, 2);
    KZWDestroyPicture(picture);
    KZRelease(g_hostEnv);
    g_hostEnv = nullptr;
    KZHDestroyWindow(w);
}

// A drop-down's list is a pop-up drawn with its owner's looks: opening it leaves the owner's
// factor as it was, and the list's rows are drawn at it.
TEST_F(DpiTest, APopUpDrawsAtItsOwnersFactorAndLeavesIt) {
    Write(base_ + ".kzd",
          "cata { elem { size { x { 200 } y { 100 } } }\n"
          "  butn { text { \"Hello\" } elem { name { b } orig { x { 20 } y { 30 } }"
          " size { x { 80 } y { 30 } } } }\n"
          "  drop { item { One } item { Two } elem { name { d } orig { x { 120 } y { 10 } }"
          " size { x { 70 } y { 20 } } } }\n"
          "}\n");
    KZHSetSystemDpi(192);
    ASSERT_NE(Open(), nullptr) << KZWLastError();
    const int frameBefore = Paint().frame;
    // The pop-up window is the kit's: at the system's DPI of its creation, 96 here.
    KZHSetSystemDpi(96);
    KZWindow w = KZWFrameWindow(frame_);
    KZHMouse(w, KZ_WM_LBUTTONDOWN, 300, 50);
    KZHMouse(w, KZ_WM_LBUTTONUP, 300, 50);
    KZHPump();
    EXPECT_EQ(KZHWindowCount(), 2) << "the list did not open";
    EXPECT_EQ(frameBefore, 2);
    Handle* b = KZWFind(frame_, "b");
    ASSERT_NE(b, nullptr);
    KZInterface(b, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    EXPECT_EQ(Paint().frame, 2);
}
#endif

}  // namespace
