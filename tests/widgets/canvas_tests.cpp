// Pixels of every widget in its states, painted through a frame's picture on either platform,
// and the spatial index: a paint of a small region draws only what it meets.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "canvas.h"
#include "painter.h"
#include "kzui/widgets.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif
#include "scratch_file.h"
#include "text.h"

namespace {

const char kLayout[] =
    "cata { elem { size { x { 200 } y { 100 } } }\n"
    "  panl { name { p } orig { x { 0 } y { 0 } } size { x { 40 } y { 40 } } }\n"
    "  labl { text { Hello } name { l } orig { x { 50 } y { 0 } } size { x { 60 } y { 20 } } }\n"
    "  butn { text { OK } name { b } orig { x { 50 } y { 30 } } size { x { 60 } y { 24 } } }\n"
    "  chkb { text { Tick } tick { 1 } name { c } orig { x { 120 } y { 0 } } size { x { 70 } y { 20 } } }\n"
    "  list { step { 10 } elem { name { list } orig { x { 0 } y { 60 } } size { x { 100 } y { 40 } } } }\n"
    "}\n";
const char kLooks[] =
    "background #000001\npanel #000002\nbutton #000003\nbutton-hover #000004\n"
    "button-pressed #000005\nbutton-disabled #000006\ncheck-box #000007\ncheck-mark #000008\n"
    "list #000009\nframe-width 1\n";

class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KZWInit(), 1);
        // A name of the test's own: the cases may run at once, in one folder.
        base_ = std::string("canvas_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        kzscratch::Write(base_ + ".kzd", kLayout);
        kzscratch::Write(base_ + ".kzi", kLooks);
        frame_ = KZWCreateWindow(kzw::Widen(base_ + ".kzd").c_str(), nullptr, 200, 100);
        ASSERT_NE(frame_, nullptr) << KZWLastError();
        env_ = KZWFrameEnvironment(frame_);
        Paint();
    }
    void TearDown() override {
        KZWDestroyWindow(frame_);
        KZWUninit();
        remove((base_ + ".kzd").c_str());
        remove((base_ + ".kzi").c_str());
    }
    void Paint() { KZWPaintPicture(KZWFramePicture(frame_), env_); }
    uint32_t At(int x, int y) { return KZWPicturePixel(KZWFramePicture(frame_), x, y); }
    // A pixel just inside an element's frame, clear of its text.
    uint32_t Inside(const char* name) {
        KZPoint p = {0, 0};
        KZInterface(KZWFind(frame_, name), FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&p));
        return At(p.x + 2, p.y + 2);
    }
    std::string base_;
    KZWFrame* frame_ = nullptr;
    Handle* env_ = nullptr;
};

TEST_F(CanvasTest, EveryWidgetInItsStates) {
    EXPECT_EQ(At(195, 95), 0x000001u);  // background, outside every widget
    EXPECT_EQ(Inside("p"), 0x000002u);
    EXPECT_EQ(Inside("b"), 0x000003u);
    EXPECT_EQ(Inside("list"), 0x000009u);
    // The check box's square at its left edge, the tick in the square's middle.
    EXPECT_EQ(At(120 + 3, 10), 0x000007u);
    EXPECT_EQ(At(120 + 2 + 8, 10), 0x000008u);
    KZWSetChecked(KZWFind(frame_, "c"), 0);
    Paint();
    EXPECT_EQ(At(120 + 2 + 8, 10), 0x000007u);

    // Input as the window procedure is handed it (client coordinates in lParam).
    Handle* button = KZWFind(frame_, "b");
    KZWindow window = KZWFrameWindow(frame_);
    const intptr_t at = (40 << 16) | 60;
    KZWWindowMessage(window, KZ_WM_MOUSEMOVE, 0, at, nullptr);
    Paint();
    EXPECT_EQ(Inside("b"), 0x000004u);
    KZWWindowMessage(window, KZ_WM_LBUTTONDOWN, 1, at, nullptr);
    Paint();
    EXPECT_EQ(Inside("b"), 0x000005u);
    KZWWindowMessage(window, KZ_WM_LBUTTONUP, 0, at, nullptr);
    KZWWindowMessage(window, KZ_WM_MOUSEMOVE, 0, (95 << 16) | 195, nullptr);
    EXPECT_EQ(KZWSetEnabled(button, 0), 1);
    Paint();
    EXPECT_EQ(Inside("b"), 0x000006u);
    EXPECT_EQ(KZWGetEnabled(button), 0);
}

TEST_F(CanvasTest, ASmallRepaintDrawsOnlyWhatItMeets) {
    Handle* canvas = reinterpret_cast<Handle*>(KZInterface(env_, FAM_BASE, ENV_GET_CANVAS, 0, 0));
    const int32_t all = kzw::CanvasDrawableCount(canvas);
    EXPECT_EQ(kzw::CanvasLastDrawn(canvas), all);
    Handle* label = KZWFind(frame_, "l");
    ASSERT_EQ(KZWSetText(label, "Changed"), 1);
    // A paint of a part of the picture, as a paint of the label's invalidated rectangle.
    kzw::Picture* picture = reinterpret_cast<kzw::Picture*>(KZWFramePicture(frame_));
    PaintContext context;
    memset(&context, 0, sizeof(context));
    context.rect = KZRect{55, 2, 105, 18};  // inside the label alone
    context.dc = picture->dc();
    kzw::SetPaintingPicture(picture);
    KZInterface(canvas, FAM_BASE, CANVAS_DRAW, reinterpret_cast<KZWord>(picture->dc()),
                reinterpret_cast<KZWord>(&context));
    kzw::SetPaintingPicture(nullptr);
    EXPECT_EQ(kzw::CanvasLastDrawn(canvas), 1);  // the label's text, nothing else
    Paint();
    EXPECT_EQ(kzw::CanvasLastDrawn(canvas), all);
    char text[16];
    EXPECT_EQ(KZWGetText(label, text, sizeof(text)), 7);
    EXPECT_STREQ(text, "Changed");
}

#ifndef _WIN32
// The kit's pointer: hover ends when it leaves the window (the helper asked for WM_MOUSELEAVE),
// and the frame refits to a new client size.
TEST_F(CanvasTest, HoverEndsWhenThePointerLeavesAndAResizeRefits) {
    KZWindow window = KZWFrameWindow(frame_);
    KZHMouse(window, KZ_WM_MOUSEMOVE, 60, 40);
    KZHPump();
    Paint();
    EXPECT_EQ(Inside("b"), 0x000004u);
    KZHSetCursor(500, 500);  // outside the window
    KZHPump();
    Paint();
    EXPECT_EQ(Inside("b"), 0x000003u);
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
    ASSERT_EQ(KZHResizeWindow(window, 400, 200), 1);
    KZHPump();
    EXPECT_EQ(KZWPictureWidth(KZWFramePicture(frame_)), 400);
    KZSize size = {0, 0};
    KZInterface(KZWFind(frame_, "b"), FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    EXPECT_EQ(size.cx, 120);  // the layout at twice its size
}
#endif

TEST_F(CanvasTest, BadArgumentsAnswerNothing) {
    EXPECT_EQ(KZWSetText(nullptr, "x"), 0);
    EXPECT_EQ(KZWGetText(env_, nullptr, 0), -1);
    EXPECT_EQ(KZWGetChecked(KZWFind(frame_, "b")), -1);
    EXPECT_EQ(KZWSetValue(KZWFind(frame_, "p"), 3), 0);
    EXPECT_EQ(KZWGetValue(KZWFind(frame_, "list")), 0);
    EXPECT_EQ(KZWScrollList(KZWFind(frame_, "b"), 1), 0);
    EXPECT_EQ(KZWFind(frame_, "nobody"), nullptr);
    EXPECT_EQ(KZWCreateWindow(kzw::Widen("no_such_layout").c_str(), nullptr, 10, 10), nullptr);
    EXPECT_NE(std::string(KZWLastError()).find("no_such_layout.kzd"), std::string::npos);
    EXPECT_EQ(KZWCreatePicture(0, 10), nullptr);
    EXPECT_EQ(KZWPicturePixel(nullptr, 0, 0), 0u);
}

}  // namespace
