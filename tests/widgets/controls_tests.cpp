// The controls beyond the first five: progress bar, slider, radio group, image, rows of the
// host's data and the drop-down, each through layout keys, input as a window procedure is
// handed it, pixels and callbacks; and their bad input (a bitmap that is not one).
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kzui/widgets.h"
#include "scratch_file.h"
#include "text.h"
#ifndef _WIN32
#include "kzui/headless.h"
#endif

namespace {

// Hands a message straight to the procedure of the window given and returns its answer. The
// drop-down's list has a window of its own, which Input cannot reach because it speaks to the
// frame.
KZWord Send(KZWindow w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
#ifdef _WIN32
    return SendMessageW(w, message, wParam, lParam);
#else
    return KZHSend(w, message, wParam, lParam);
#endif
}

// Runs the messages that are waiting. On Windows the count stops at 200, so a window that keeps
// posting to itself cannot hang the test.
void Pump() {
#ifdef _WIN32
    MSG msg;
    for (int i = 0; i < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
#else
    KZHPump();
#endif
}

// Packs a point as mouse messages carry it, y in the high 16 bits and x in the low: At(50, 25) is
// 25 * 65536 + 50 = 1638450. Both must be non-negative, since the sign bits of a negative x would
// overwrite y.
intptr_t At(int x, int y) { return static_cast<intptr_t>((y << 16) | x); }

struct Told {
    Handle* widget;
    int32_t event, value;
};
// Calls in the order they came, shared by the tests of the process; SetUp empties it, so a test
// counts from zero.
std::vector<Told> g_told;
void KZ_CALL Record(Handle* widget, int32_t event, int32_t value, void*) {
    g_told.push_back(Told{widget, event, value});
}

// Every part gets a colour of its own, so one pixel tells which part was drawn there and in which
// state.
const char kLooks[] =
    "background #000001\nprogress #000002\nprogress-bar #000003\nslider-track #000004\n"
    "slider-thumb #000005\nslider-thumb-pressed #000006\nrow-selected #000007\nlist #000008\n"
    "check-mark #000009\ndrop-down #00000a\nframe-width 0\n";

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(KZWInit(), 1);
        g_told.clear();
        // The test's name goes into its file names, so tests running side by side in one folder do
        // not overwrite each other's files.
        base_ = std::string("controls_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override {
        // The frame goes before the library is shut down. frame_ is null here after a failed Open,
        // so this call has to accept null.
        KZWDestroyWindow(frame_);
        KZWUninit();
        // A name written twice is listed twice; the second remove fails and its result is ignored.
        for (const std::string& f : files_) remove(f.c_str());
    }
    // Writes layout and looks under one base name and opens the frame by that name without an
    // extension. The first paint is done here, so pixels can be read at once. frame_ is
    // overwritten, so a test that opens again must destroy the earlier frame first.
    bool Open(const std::string& layout) {
        Write(base_ + ".kzd", layout);
        Write(base_ + ".kzi", kLooks);
        frame_ = KZWCreateWindow(kzw::Widen(base_).c_str(), nullptr, 200, 100);
        if (frame_) Paint();
        return frame_ != nullptr;
    }
    void Write(const std::string& name, const std::string& bytes) {
        kzscratch::Write(name, bytes);
        files_.push_back(name);
    }
    void Paint() { KZWPaintPicture(KZWFramePicture(frame_), KZWFrameEnvironment(frame_)); }
    // Reads the picture as last painted: after input or a changed value, call Paint first or the
    // old pixels are judged.
    uint32_t Pixel(int x, int y) { return KZWPicturePixel(KZWFramePicture(frame_), x, y); }
    // wParam 1 is the left button's flag, set for the press alone. Moves carry 0 even during a
    // drag, so a control has to remember by itself that it is held.
    void Input(uint32_t message, int x, int y) {
        KZWWindowMessage(KZWFrameWindow(frame_), message, message == KZ_WM_LBUTTONDOWN ? 1 : 0, At(x, y), nullptr);
    }
    void Click(int x, int y) {
        Input(KZ_WM_MOUSEMOVE, x, y);
        Input(KZ_WM_LBUTTONDOWN, x, y);
        Input(KZ_WM_LBUTTONUP, x, y);
    }
    Handle* Find(const char* name) { return KZWFind(frame_, name); }
    std::string base_;
    std::vector<std::string> files_;
    KZWFrame* frame_ = nullptr;
};

TEST_F(ControlsTest, ProgressBarFillsToItsValue) {
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " prog { value { 25 } name { p } size { x { 100 } y { 10 } } } }")) << KZWLastError();
    Handle* p = Find("p");
    EXPECT_EQ(KZWGetValue(p), 25);
    EXPECT_EQ(Pixel(10, 5), 0x000003u);  // filled
    EXPECT_EQ(Pixel(60, 5), 0x000002u);  // not yet
    // The layout gives no range, and 500 ends at 100, the top of the default one. The call still
    // answers 1: a value out of range is clamped, not refused.
    EXPECT_EQ(KZWSetValue(p, 500), 1);   // kept within its range
    EXPECT_EQ(KZWGetValue(p), 100);
    Paint();
    EXPECT_EQ(Pixel(95, 5), 0x000003u);
    EXPECT_TRUE(g_told.empty());
}

TEST_F(ControlsTest, SliderStepsOnTheTrackAndFollowsADraggedThumb) {
    // The thumb is 10 of the 110 pixels wide, which leaves 100 pixels of travel for the values 0
    // to 10, or 10 pixels a unit. At value 2 the thumb therefore starts at x 20.
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " sldr { min { 0 } max { 10 } value { 0 } step { 2 } name { s } size { x { 110 } y { 20 } } } }"))
        << KZWLastError();
    Handle* s = Find("s");
    KZWSetCallback(s, Record, nullptr);
    EXPECT_EQ(Pixel(5, 10), 0x000005u);  // the thumb at the left end (10 pixels wide)
    // x 80 would be about value 8 if the thumb jumped to the pointer; the expected 2 shows that a
    // press on the track adds one step.
    Click(80, 10);                       // beside the thumb: one step
    EXPECT_EQ(KZWGetValue(s), 2);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].event, KZW_CHANGED);
    EXPECT_EQ(g_told[0].value, 2);
    // The thumb now spans 20..30: pressed, it is held; the pointer leaves the slider and the
    // value still follows, to the end of the range.
    Input(KZ_WM_MOUSEMOVE, 25, 10);
    Input(KZ_WM_LBUTTONDOWN, 25, 10);
    Paint();
    EXPECT_EQ(Pixel(25, 10), 0x000006u);
    // 40 pixels right of the press is 4 units, so 2 becomes 6.
    Input(KZ_WM_MOUSEMOVE, 65, 10);
    EXPECT_EQ(KZWGetValue(s), 6);
    // 165 pixels from the press would be past 10, so the value stops at the maximum; y 60 is well
    // below the 20 pixel high slider.
    Input(KZ_WM_MOUSEMOVE, 190, 60);
    EXPECT_EQ(KZWGetValue(s), 10);
    Input(KZ_WM_LBUTTONUP, 190, 60);
    // Were the thumb still held, this move would take the value back to 0.
    Input(KZ_WM_MOUSEMOVE, 5, 10);
    EXPECT_EQ(KZWGetValue(s), 10);  // released: moves no more
    EXPECT_EQ(g_told.back().value, 10);
}

TEST_F(ControlsTest, RadioGroupChoosesOne) {
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " rgrp { elem { name { g } size { x { 100 } y { 60 } } }\n"
                     "  rdio { text { A } name { a } size { x { 100 } y { 20 } } }\n"
                     "  rdio { text { B } tick { 1 } name { b } orig { y { 20 } } size { x { 100 } y { 20 } } }\n"
                     "  rdio { text { C } name { c } orig { y { 40 } } size { x { 100 } y { 20 } } } } }"))
        << KZWLastError();
    Handle* g = Find("g");
    // The group's value is the index of the chosen radio, counted from 0; B is ticked in the
    // layout, hence 1.
    EXPECT_EQ(KZWGetValue(g), 1);
    EXPECT_EQ(KZWGetChecked(Find("b")), 1);
    EXPECT_EQ(Pixel(10, 30), 0x000009u);  // B's mark
    KZWSetCallback(g, Record, nullptr);
    // y 50 lies in C's row, 40 to 60.
    Click(50, 50);
    EXPECT_EQ(KZWGetValue(g), 2);
    EXPECT_EQ(KZWGetChecked(Find("b")), 0);
    EXPECT_EQ(KZWGetChecked(Find("c")), 1);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].event, KZW_CHANGED);
    EXPECT_EQ(g_told[0].value, 2);
    Paint();
    EXPECT_NE(Pixel(10, 30), 0x000009u);
    // Choosing through the radio itself must move the group's value as well.
    EXPECT_EQ(KZWSetChecked(Find("a"), 1), 1);
    EXPECT_EQ(KZWGetValue(g), 0);
    // An index past the last radio is refused, where a progress bar would clamp it.
    EXPECT_EQ(KZWSetValue(g, 3), 0);  // no fourth radio
}

// Builds an uncompressed 24-bit BMP in memory: 54 bytes of headers, then the pixel rows. One
// colour fills it, so the order in which rows are stored does not matter to the tests.
std::string Bmp(int w, int h, uint32_t rgb) {
    // Rows are padded to a multiple of 4 bytes: 4 pixels take 12 bytes and need none, 2 pixels
    // take 6 and are padded to 8.
    const int stride = (w * 3 + 3) & ~3;
    std::string b(54 + static_cast<size_t>(stride) * h, '\0');
    // Writes the low byte first whatever the machine's byte order, as the format asks.
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i)); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    // Bits a pixel; the refusal test below overwrites this very byte to claim 8.
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = 54 + static_cast<size_t>(y) * stride + x * 3;
            // Blue, green, red: the low byte of rgb comes first.
            b[at] = static_cast<char>(rgb);
            b[at + 1] = static_cast<char>(rgb >> 8);
            b[at + 2] = static_cast<char>(rgb >> 16);
        }
    return b;
}

TEST_F(ControlsTest, ImageShowsABitmapAndRefusesWhatIsNotOne) {
    // The bitmap must be on disk before Open, because loading the layout reads it.
    Write(base_ + ".bmp", Bmp(4, 2, 0x123456));
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " imag { file { " + base_ + ".bmp } name { i } size { x { 40 } y { 20 } } } }"))
        << KZWLastError();
    EXPECT_EQ(Pixel(5, 5), 0x123456u);
    EXPECT_EQ(Pixel(39, 19), 0x123456u);  // scaled to the element
    EXPECT_EQ(Pixel(45, 5), 0x000001u);
    // Open would overwrite frame_ and lose this window; the null keeps TearDown from destroying it
    // a second time.
    KZWDestroyWindow(frame_);
    frame_ = nullptr;
    // Each entry spoils one thing: the signature, the length (60 bytes leave 6 of the 24 pixel
    // bytes), and the colour depth.
    const struct {
        std::string bytes;
        const char* why;
    } bad[] = {
        {"\x89PNG\r\n\x1a\n" + std::string(60, '\0'), "not a BMP file"},
        {Bmp(4, 2, 0).substr(0, 60), "shorter than its picture"},
        {Bmp(4, 2, 0).replace(28, 1, 1, '\x08'), "8 bits a pixel"},
    };
    for (const auto& c : bad) {
        Write(base_ + ".bmp", c.bytes);
        EXPECT_FALSE(Open("cata { elem { } imag { file { " + base_ + ".bmp } } }"));
        EXPECT_NE(std::string(KZWLastError()).find(c.why), std::string::npos) << KZWLastError();
        EXPECT_NE(std::string(KZWLastError()).find(base_ + ".bmp"), std::string::npos) << KZWLastError();
    }
}

// Makes a row's text when asked, so the 10000 rows need no stored strings; snprintf cuts the text
// to the capacity.
int32_t KZ_CALL RowText(Handle*, int32_t row, char* out, int32_t capacity, void*) {
    snprintf(out, static_cast<size_t>(capacity), "Row %d", static_cast<int>(row));
    return 1;
}

TEST_F(ControlsTest, RowsOfTheHostsDataSelectAndScroll) {
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " rows { step { 10 } multi { 1 } name { r } size { x { 100 } y { 50 } } } }"))
        << KZWLastError();
    Handle* r = Find("r");
    ASSERT_EQ(KZWSetRows(r, 10000, RowText, nullptr), 1);
    KZWSetCallback(r, Record, nullptr);
    // Rows are 10 pixels high, so y 25 falls in row 2, counted from 0.
    Click(50, 25);  // the third row
    EXPECT_EQ(KZWIsRowSelected(r, 2), 1);
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_EQ(g_told[0].event, KZW_SELECTED);
    EXPECT_EQ(g_told[0].value, 2);
    Paint();
    // x 95 is near the right edge, away from the short text, so the row's own background is read.
    EXPECT_EQ(Pixel(95, 25), 0x000007u);
    EXPECT_EQ(Pixel(95, 35), 0x000008u);
    Click(50, 5);  // many may be selected
    EXPECT_EQ(KZWIsRowSelected(r, 0), 1);
    EXPECT_EQ(KZWIsRowSelected(r, 2), 1);
    // The wheel over it: a notch towards the user brings later rows up.
    KZWWindowMessage(KZWFrameWindow(frame_), 0x020A, static_cast<uintptr_t>(static_cast<uint16_t>(-240)) << 16,
                     At(50, 25), nullptr);
    EXPECT_EQ(KZWGetValue(r), 2);
    EXPECT_EQ(KZWSetValue(r, 1000000), 1);
    // The value is the top row, and five rows fit in 50 pixels, so scrolling ends at 9995 with the
    // last row in view.
    EXPECT_EQ(KZWGetValue(r), 10000 - 5);
    // -1 marks a row that does not exist, apart from 0 for one that is not selected.
    EXPECT_EQ(KZWIsRowSelected(r, 10000), -1);
    EXPECT_EQ(KZWSelectRow(r, 9999, 1), 1);
    EXPECT_EQ(KZWIsRowSelected(r, 9999), 1);
}

TEST_F(ControlsTest, ScrollBarScrollsTheRowsItIsForAndFollowsThem) {
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " rows { step { 10 } name { r } size { x { 100 } y { 50 } } }\n"
                     " sbar { for { r } name { b } orig { x { 100 } } size { x { 10 } y { 50 } } } }"))
        << KZWLastError();
    Handle* r = Find("r");
    Handle* b = Find("b");
    ASSERT_EQ(KZWSetRows(r, 20, RowText, nullptr), 1);  // 5 in view, 15 can scroll away
    KZWSetCallback(b, Record, nullptr);
    Paint();
    // The thumb is a quarter of the track (5 of 20 rows): 0..12 at first; a press below it
    // moves a page.
    Click(105, 40);
    // A page is the five rows in view.
    EXPECT_EQ(KZWGetValue(b), 5);
    EXPECT_EQ(KZWGetValue(r), 5);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back().event, KZW_CHANGED);
    // The wheel over the bar scrolls its rows; over the rows, the bar follows.
    const uintptr_t towardsTheUser = static_cast<uintptr_t>(static_cast<uint16_t>(-120)) << 16;
    KZWWindowMessage(KZWFrameWindow(frame_), 0x020A, towardsTheUser, At(105, 40), nullptr);
    EXPECT_EQ(KZWGetValue(r), 6);
    EXPECT_EQ(KZWGetValue(b), 6);
    Input(KZ_WM_MOUSEMOVE, 50, 25);
    // Doubling the packed word carries past bit 32, but its high word is still -240: two notches,
    // from 6 to 8.
    KZWWindowMessage(KZWFrameWindow(frame_), 0x020A, towardsTheUser * 2, At(50, 25), nullptr);
    EXPECT_EQ(KZWGetValue(r), 8);
    EXPECT_EQ(KZWGetValue(b), 8);
    // Dragged to the end of the track, with the pointer off the bar.
    int32_t thumbTop = 8 * (50 - 12) / 15;
    // thumbTop is 8 * 38 / 15 = 20, so the press at y 22 lands on the thumb. The move to y 99 goes
    // beyond the 18 pixels of travel left and stops at 15.
    Input(KZ_WM_MOUSEMOVE, 105, thumbTop + 2);
    Input(KZ_WM_LBUTTONDOWN, 105, thumbTop + 2);
    Input(KZ_WM_MOUSEMOVE, 150, 99);
    Input(KZ_WM_LBUTTONUP, 150, 99);
    EXPECT_EQ(KZWGetValue(b), 15);
    EXPECT_EQ(KZWGetValue(r), 15);
}

TEST_F(ControlsTest, DropDownOpensChoosesAndClosesEveryWay) {
    ASSERT_TRUE(Open("cata { elem { size { x { 200 } y { 100 } } }\n"
                     " drop { item { Red } item { Green } item { Blue } name { d } size { x { 100 } y { 20 } } } }"))
        << KZWLastError();
    Handle* d = Find("d");
    KZWSetCallback(d, Record, nullptr);
    char text[16];
    EXPECT_EQ(KZWGetValue(d), 0);
    // The answer is the text's length without its terminating zero.
    EXPECT_EQ(KZWGetText(d, text, sizeof(text)), 3);
    EXPECT_STREQ(text, "Red");
    EXPECT_EQ(Pixel(3, 3), 0x00000au);
    // Opened by a click; the list is a pop-up of three rows of 20 pixels under the box.
    Click(50, 10);
    KZWindow list = nullptr;
    // Null asks for the first open pop-up, and a null answer means none is open; the test uses
    // this to tell whether the list is shown.
    Handle* popup = KZGetNextPopEnv(nullptr);
    ASSERT_NE(popup, nullptr);
    list = reinterpret_cast<KZWindow>(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0));
    ASSERT_NE(list, nullptr);
    // A click on its third row chooses Blue; the list closes when the click is done.
    Send(list, KZ_WM_MOUSEMOVE, 0, At(50, 50));
    Send(list, KZ_WM_LBUTTONDOWN, 1, At(50, 50));
    Send(list, KZ_WM_LBUTTONUP, 0, At(50, 50));
    Pump();
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    EXPECT_EQ(KZWGetValue(d), 2);
    ASSERT_FALSE(g_told.empty());
    EXPECT_EQ(g_told.back().event, KZW_CHANGED);
    EXPECT_EQ(g_told.back().value, 2);
    // Closed by a press elsewhere, a deactivation, Escape, and the system closing its window.
    const struct {
        const char* how;
        uint32_t message;
        uintptr_t wParam;
    } closings[] = {
        {"a press elsewhere", KZ_WM_LBUTTONDOWN, 1},
        {"a deactivation", KZ_WM_ACTIVATE, 0},
        {"Escape", KZ_WM_KEYDOWN, 0x1B},
    };
    for (const auto& c : closings) {
        Click(50, 10);
        ASSERT_NE(KZGetNextPopEnv(nullptr), nullptr) << c.how;
        // The message goes to the frame, not to the list, and the list must be gone when the call
        // returns, without a Pump. The point (150, 80) is outside both the box and the list.
        KZWWindowMessage(KZWFrameWindow(frame_), c.message, c.wParam, c.message == KZ_WM_LBUTTONDOWN ? At(150, 80) : 0, nullptr);
        EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr) << c.how;
    }
    Click(50, 10);
    popup = KZGetNextPopEnv(nullptr);
    ASSERT_NE(popup, nullptr);
    Send(reinterpret_cast<KZWindow>(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0)), KZ_WM_CLOSE, 0, 0);
    Pump();
    Input(KZ_WM_MOUSEMOVE, 150, 80);  // the next message finds the list's window gone
    EXPECT_EQ(KZGetNextPopEnv(nullptr), nullptr);
    // Closing without choosing leaves Blue chosen.
    EXPECT_EQ(KZWGetValue(d), 2);
}

}  // namespace
