// The scroll panel: children scrolled by the wheel, a scroll bar and C calls, clipped at the
// panel's edges, the offset kept within the children's extent; clicks reach a child where it
// has moved to, and focus given from the keyboard or a call scrolls the child into view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzui/widgets.h"
#include "scratch_file.h"
#include "text.h"

namespace {

intptr_t At(int x, int y) { return static_cast<intptr_t>((y << 16) | x); }
const uintptr_t kTowardsTheUser = static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16;

struct Told {
    Handle* widget;
    int32_t event, value;
};
std::vector<Told> g_told;
void KZ_CALL Record(Handle* widget, int32_t event, int32_t value, void*) {
    g_told.push_back(Told{widget, event, value});
}

constexpr uint32_t kBackground = 0x000001, kShort = 0x000002, kFull = 0x000003,
                   kButton = 0x00000b, kPanel = 0x00000c;
const char kLooks[] =
    "background #000001\nprogress #000002\nprogress-bar #000003\nbutton #00000b\n"
    "panel #00000c\nframe-width 0\n";

// A panel 100 x 50 at the top left whose children reach down to 120 (70 can scroll away): a
// short bar at 0..30, a button at 60..90, a full bar at 100..120; a bar for it at its right and
// a button outside it.
const char kLayout[] =
    "cata { elem { size { x { 200 } y { 100 } } }\n"
    " scrl { step { 10 } elem { name { p } size { x { 100 } y { 50 } } }\n"
    "  prog { name { top } size { x { 100 } y { 30 } } }\n"
    "  butn { text { B } name { b } orig { y { 60 } } size { x { 100 } y { 30 } } }\n"
    "  prog { value { 100 } name { low } orig { y { 100 } } size { x { 100 } y { 20 } } } }\n"
    " sbar { for { p } name { bar } orig { x { 100 } } size { x { 10 } y { 50 } } }\n"
    " butn { text { Out } name { out } orig { x { 120 } } size { x { 60 } y { 20 } } } }";

class ScrollPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KZWInit(), 1);
        g_told.clear();
        base_ = std::string("scrollpanel_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        kzscratch::Write(base_ + ".kzd", kLayout);
        kzscratch::Write(base_ + ".kzi", kLooks);
        frame_ = KZWCreateWindow(kzw::Widen(base_).c_str(), nullptr, 200, 100);
        ASSERT_NE(frame_, nullptr) << KZWLastError();
        p_ = KZWFind(frame_, "p");
        b_ = KZWFind(frame_, "b");
        ASSERT_NE(p_, nullptr);
        ASSERT_NE(b_, nullptr);
        out_ = KZWFind(frame_, "out");
        ASSERT_NE(out_, nullptr);
        // The window may have focused its first widget, scrolling it into view: every case
        // starts from the top with the focus outside the panel.
        ASSERT_EQ(KZWSetFocus(out_), 1);
        ASSERT_EQ(KZWSetValue(p_, 0), 1);
        KZWSetCallback(p_, Record, nullptr);
        KZWSetCallback(b_, Record, nullptr);
        // A first move starts the window's pointer tracking; the pointer rests outside the panel.
        Input(KZ_WM_MOUSEMOVE, 150, 80);
        Input(KZ_WM_MOUSEMOVE, 150, 80);
        Paint();
    }
    void TearDown() override {
        KZWDestroyWindow(frame_);
        KZWUninit();
        remove((base_ + ".kzd").c_str());
        remove((base_ + ".kzi").c_str());
    }
    void Paint() { KZWPaintPicture(KZWFramePicture(frame_), KZWFrameEnvironment(frame_)); }
    uint32_t Pixel(int x, int y) { return KZWPicturePixel(KZWFramePicture(frame_), x, y); }
    void Input(uint32_t message, int x, int y, uintptr_t wParam = 0) {
        KZWWindowMessage(KZWFrameWindow(frame_), message,
                         message == KZ_WM_LBUTTONDOWN ? 1 : wParam, At(x, y), nullptr);
    }
    void Click(int x, int y) {
        Input(KZ_WM_MOUSEMOVE, x, y);
        Input(KZ_WM_LBUTTONDOWN, x, y);
        Input(KZ_WM_LBUTTONUP, x, y);
    }
    int Clicks() {
        int n = 0;
        for (const Told& t : g_told) n += t.widget == b_ && t.event == KZW_CLICKED;
        return n;
    }
    std::string base_;
    KZWFrame* frame_ = nullptr;
    Handle* p_ = nullptr;
    Handle* b_ = nullptr;
    Handle* out_ = nullptr;
};

TEST_F(ScrollPanelTest, CallsScrollTheChildrenClippedAtThePanelsEdges) {
    EXPECT_EQ(KZWGetValue(p_), 0);
    EXPECT_EQ(Pixel(20, 10), kShort);
    EXPECT_EQ(Pixel(20, 40), kPanel);
    EXPECT_EQ(Pixel(20, 55), kBackground);
    EXPECT_EQ(Pixel(20, 65), kBackground);  // the button lies below the panel: cut off
    struct Case {
        int32_t set, offset;
        struct { int y; uint32_t colour; } pixels[4];
    } cases[] = {
        // The short bar half out at the top, the button cut at the panel's bottom edge.
        {25, 25, {{2, kShort}, {10, kPanel}, {40, kButton}, {55, kBackground}}},
        {70, 70, {{5, kButton}, {25, kPanel}, {45, kFull}, {52, kBackground}}},
        // Beyond what can scroll: kept within 0 and 70.
        {1000, 70, {{5, kButton}, {25, kPanel}, {45, kFull}, {52, kBackground}}},
        {-5, 0, {{10, kShort}, {40, kPanel}, {55, kBackground}, {65, kBackground}}},
        {INT32_MIN, 0, {{10, kShort}, {40, kPanel}, {55, kBackground}, {65, kBackground}}},
        {INT32_MAX, 70, {{5, kButton}, {25, kPanel}, {45, kFull}, {52, kBackground}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(KZWSetValue(p_, c.set), 1);
        EXPECT_EQ(KZWGetValue(p_), c.offset);
        Paint();
        for (const auto& px : c.pixels) EXPECT_EQ(Pixel(20, px.y), px.colour) << "y " << px.y;
    }
    // By steps of 10, clamped the same way.
    EXPECT_EQ(KZWScrollList(p_, -3), 1);
    EXPECT_EQ(KZWGetValue(p_), 40);
    EXPECT_EQ(KZWScrollList(p_, -100), 1);
    EXPECT_EQ(KZWGetValue(p_), 0);
    // What the panel tells: its offset, on each change only.
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back().widget, p_);
    EXPECT_EQ(g_told.back().event, KZW_SCROLLED);
    EXPECT_EQ(g_told.back().value, 0);
}

TEST_F(ScrollPanelTest, AClickReachesAChildWhereItScrolledTo) {
    Click(20, 65);  // under the panel, where the button would be unclipped
    EXPECT_EQ(Clicks(), 0);
    ASSERT_EQ(KZWSetValue(p_, 25), 1);  // the button at 35..65, visible down to 50
    Click(20, 45);
    EXPECT_EQ(Clicks(), 1);
    Click(20, 55);  // its part below the panel takes nothing
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(KZWSetValue(p_, 70), 1);  // the button at -10..20
    Click(20, 10);
    EXPECT_EQ(Clicks(), 2);
    Click(20, 30);  // the full bar now, not the button
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(ScrollPanelTest, TheWheelAndAScrollBarScrollItAndTheBarFollows) {
    Handle* bar = KZWFind(frame_, "bar");
    ASSERT_NE(bar, nullptr);
    // Over a child and over the panel's own empty part alike, a notch is a step.
    Input(KZ_WM_MOUSEMOVE, 20, 10);
    Input(KZ_WM_MOUSEWHEEL, 20, 10, kTowardsTheUser);
    EXPECT_EQ(KZWGetValue(p_), 10);
    EXPECT_EQ(KZWGetValue(bar), 10);
    Input(KZ_WM_MOUSEMOVE, 20, 45);
    Input(KZ_WM_MOUSEWHEEL, 20, 45, kTowardsTheUser * 2);
    EXPECT_EQ(KZWGetValue(p_), 30);
    Input(KZ_WM_MOUSEWHEEL, 20, 45, kTowardsTheUser * 20);  // far past the end
    EXPECT_EQ(KZWGetValue(p_), 70);
    Input(KZ_WM_MOUSEWHEEL, 20, 45, static_cast<uintptr_t>(120) << 16);
    EXPECT_EQ(KZWGetValue(p_), 60);
    EXPECT_EQ(KZWGetValue(bar), 60);
    // The bar's range is what can scroll (70), its page the panel's height (50): the thumb is
    // 50 * 50 / 120 = 20 of the track, at 30 * 60 / 70 = 25; a press above it moves a page.
    Click(105, 5);
    EXPECT_EQ(KZWGetValue(bar), 10);
    EXPECT_EQ(KZWGetValue(p_), 10);
    Click(105, 48);
    EXPECT_EQ(KZWGetValue(p_), 60);
    Paint();
    EXPECT_EQ(Pixel(20, 45), kFull);  // the full bar at 40..60, cut at 50
    EXPECT_EQ(Pixel(20, 52), kBackground);
    // The wheel over the bar scrolls the panel too.
    Input(KZ_WM_MOUSEMOVE, 105, 20);
    Input(KZ_WM_MOUSEWHEEL, 105, 20, static_cast<uintptr_t>(240) << 16);
    EXPECT_EQ(KZWGetValue(p_), 40);
}

TEST_F(ScrollPanelTest, FocusScrollsAHiddenChildIntoViewButAClickDoesNot) {
    // Below the view: its bottom edge comes up to the panel's.
    ASSERT_EQ(KZWSetFocus(b_), 1);
    EXPECT_EQ(KZWGetValue(p_), 40);
    ASSERT_EQ(KZWSetFocus(out_), 1);  // outside the panel: nothing moves
    EXPECT_EQ(KZWGetValue(p_), 40);
    // Above the view: its top edge comes down to the panel's, by Tab this time.
    ASSERT_EQ(KZWSetValue(p_, 70), 1);
    ASSERT_EQ(KZWMoveFocus(KZWFrameEnvironment(frame_), 0), 1);  // wraps from out to b
    EXPECT_EQ(KZWGetFocus(), b_);
    EXPECT_EQ(KZWGetValue(p_), 60);
    Paint();
    EXPECT_EQ(Pixel(20, 40), kFull);  // the full bar at 40..60 beneath the button at 0..30
    // A press on the part in view focuses the button where it is, and the click lands.
    ASSERT_EQ(KZWSetFocus(out_), 1);
    ASSERT_EQ(KZWSetValue(p_, 20), 1);  // the button at 40..70
    Click(20, 45);
    EXPECT_EQ(KZWGetFocus(), b_);
    EXPECT_EQ(KZWGetValue(p_), 20);
    EXPECT_EQ(Clicks(), 1);
}

}  // namespace
