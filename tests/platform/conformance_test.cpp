// What the library relies on from the window system, checked through the platform seam on
// both backends: the real one (under Wine) is the reference the headless one must match.
// Everything here must be answerable deterministically by the headless emulation, so waits
// are generous and regions are compared by area, never by their rectangle lists.
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/platform.h"
#include "support/probe.h"

namespace {

// ---- a procedure that records what it receives ------------------------------------------

struct Received {
    KZWindow window;
    uint32_t message;
    uintptr_t wParam;
    // The meaning depends on the message: the tests read packed sizes, click positions and key
    // flags from it.
    intptr_t lParam;
    int16_t shift;  // GetKeyState(VK_SHIFT) as the message was handled
};
// One log shared by all probe windows, in order of arrival. Entries from gReceivedCount on are
// stale and must not be read.
Received gReceived[1024];
int gReceivedCount = 0;

// Resetting the count is enough, because the searches below stop at gReceivedCount.
void ClearReceived() { gReceivedCount = 0; }

// The window is part of the match because messages of several windows are mixed in the one log.
int CountReceived(KZWindow w, uint32_t message) {
    int n = 0;
    for (int i = 0; i < gReceivedCount; ++i)
        if (gReceived[i].window == w && gReceived[i].message == message) ++n;
    return n;
}

// The index of the first message of that kind to w, or -1.
int FirstReceived(KZWindow w, uint32_t message) {
    // The answer is also a position in time: of two indices, the smaller one arrived first, which
    // the click test uses to check order.
    for (int i = 0; i < gReceivedCount; ++i)
        if (gReceived[i].window == w && gReceived[i].message == message) return i;
    return -1;
}

// WM_TIMER carries the timer's id in wParam, so ticks of other timers on the same window are not
// counted.
int CountTimer(KZWindow w, uintptr_t id) {
    int n = 0;
    for (int i = 0; i < gReceivedCount; ++i)
        if (gReceived[i].window == w && gReceived[i].message == KZ_WM_TIMER && gReceived[i].wParam == id)
            ++n;
    return n;
}

// Everything goes on to the default procedure, which validates on WM_PAINT.
intptr_t KZ_WINAPI RecordingProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Once the log is full, messages are still handled but no longer recorded. The entry is
    // written before the default procedure runs, so messages which that procedure sends in turn
    // are logged after the one that caused them.
    if (gReceivedCount < 1024)
        gReceived[gReceivedCount++] = Received{w, msg, wParam, lParam, ProbeKeyState(KZ_VK_SHIFT)};
    return ProbeDefProc(w, msg, wParam, lParam);
}

bool SameRect(const KZRect& a, const KZRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult RectIs(const KZRect& actual, const KZRect& expected) {
    // Returning an AssertionResult lets EXPECT_TRUE print both rectangles when they differ.
    if (SameRect(actual, expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.left << "," << actual.top << "," << actual.right << ","
           << actual.bottom << ") instead of (" << expected.left << "," << expected.top << ","
           << expected.right << "," << expected.bottom << ")";
}

// A class name no earlier registration in this process has used.
void UniqueClassName(KZWChar (&out)[48]) {
    // Static, so the number keeps growing across tests: classes registered by an earlier test
    // don't collide with a later one.
    static int serial = 0;
    const KZWChar stem[] = KZ_WTEXT("KZConformance");
    int n = 0;
    for (; stem[n]; ++n) out[n] = stem[n];
    // The first name ends in 1. Thirteen letters, at most ten digits and the terminator fit well
    // within 48.
    int v = ++serial;
    KZWChar digits[12];
    int d = 0;
    do {
        // Digits come out lowest first, so 12 is stored as '2', '1'; the loop after this one
        // copies them backwards to give "KZConformance12".
        digits[d++] = static_cast<KZWChar>('0' + v % 10);
        v /= 10;
    } while (v);
    while (d) out[n++] = digits[--d];
    out[n] = 0;
}

// Probe windows sit away from the middle of the screen, where the pointer rests, so that
// the window system synthesizes no mouse messages for them.
class Conformance : public ::testing::Test {
protected:
    void SetUp() override { ClearReceived(); }
    // GoogleTest runs this after a failed ASSERT too, so a test that stops early still gets its
    // reset.
    void TearDown() override { ProbeReset(); }

    // A probe window with its first paint done and its queue quiet.
    KZWindow Settled(int32_t x = 40, int32_t y = 40, int32_t width = 200, int32_t height = 150) {
        // The window uses RecordingProc, so its messages land in the log and the first WM_PAINT is
        // validated by the default procedure during the wait.
        KZWindow w = ProbeCreateWindow(RecordingProc, x, y, width, height);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_NE(w, nullptr);
        ProbeWait(30);
        KZRect ignored;
        EXPECT_EQ(ProbeGetUpdateRect(w, &ignored), 0) << "the first paint validated";
        // Drops the creation and first-paint messages so that tests count from zero. It empties
        // the log for all windows: creating a second window this way also forgets what the first
        // received.
        ClearReceived();
        return w;
    }
};

// ---- capture ----------------------------------------------------------------------------

TEST_F(Conformance, CaptureAnswersThePreviousHolderAndReleaseClearsIt) {
    // Setting the capture answers the previous holder, so the expected answers form a chain:
    // nobody, then a, then b until the release.
    KZWindow a = Settled(40, 40, 100, 100);
    KZWindow b = Settled(40, 200, 100, 100);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
    EXPECT_EQ(PlatSetCapture(a), nullptr);
    EXPECT_EQ(ProbeGetCapture(), a);
    EXPECT_EQ(PlatSetCapture(b), a);
    EXPECT_EQ(ProbeGetCapture(), b);
    EXPECT_NE(PlatReleaseCapture(), 0);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
    // Releasing when nobody holds the capture still succeeds.
    EXPECT_NE(PlatReleaseCapture(), 0);
}

TEST_F(Conformance, DestroyingTheCaptureHolderDropsTheCapture) {
    KZWChar name[48];
    UniqueClassName(name);
    // The members are class style, procedure, a null, cursor and name. The window is built through
    // the platform calls themselves, which is what is under test here.
    const PlatWndClass cls = {0, RecordingProc, nullptr, PlatLoadArrowCursor(), name};
    ASSERT_NE(PlatRegisterClass(&cls), 0);
    KZWindow w = PlatCreateWindow(0, name, KZ_WTEXT(""), KZ_WS_POPUP | KZ_WS_VISIBLE, 300, 60, 50,
                                  50, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    PlatSetCapture(w);
    // Fatal, because the check after destruction would prove nothing if the window had never held
    // the capture.
    ASSERT_EQ(ProbeGetCapture(), w);
    EXPECT_NE(PlatDestroyWindow(w), 0);
    EXPECT_EQ(ProbeGetCapture(), nullptr);
}

// ---- invalidation and painting ----------------------------------------------------------

TEST_F(Conformance, InvalidatedAreaIsTheUpdateRectangleClippedToTheClient) {
    // Each case invalidates one or two rectangles and states the resulting update rectangle. Two
    // rectangles give the smallest box around both: {10,10,20,20} and {30,5,40,15} give left 10,
    // top 5, right 40, bottom 20.
    const struct {
        const char* what;
        KZRect first;
        bool second;
        KZRect other;
        bool pending;
        KZRect expected;
    } cases[] = {
        {"one rectangle", {10, 20, 60, 70}, false, {}, true, {10, 20, 60, 70}},
        {"two rectangles give their bounds", {10, 10, 20, 20}, true, {30, 5, 40, 15}, true, {10, 5, 40, 20}},
        {"clipped to the client area", {-10, -20, 30, 40}, false, {}, true, {0, 0, 30, 40}},
        {"reaching past the far edges", {150, 100, 400, 300}, false, {}, true, {150, 100, 200, 150}},
        {"an empty rectangle adds nothing", {50, 50, 50, 80}, false, {}, false, {0, 0, 0, 0}},
        {"outside the client adds nothing", {300, 300, 320, 320}, false, {}, false, {0, 0, 0, 0}},
    };
    // The default client area is 200 by 150, which is why {150,100,400,300} is expected back as
    // {150,100,200,150}.
    KZWindow w = Settled();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(PlatInvalidateRect(w, &c.first, 0), 0);
        if (c.second) {
            EXPECT_NE(PlatInvalidateRect(w, &c.other, 0), 0);
        }
        // Values no case expects, so a rectangle that was never written can't pass for a result.
        KZRect update = {-1, -1, -1, -1};
        EXPECT_EQ(ProbeGetUpdateRect(w, &update), c.pending ? 1 : 0);
        // With nothing pending, the answer 0 is the whole check; the rectangle's content is not
        // examined.
        if (c.pending) {
            EXPECT_TRUE(RectIs(update, c.expected));
        }
        // The same window serves all cases, and invalid areas add up. Without this wait the next
        // case would get the bounds of both.
        ProbeWait(20);  // the default procedure validates
        EXPECT_EQ(ProbeGetUpdateRect(w, &update), 0);
    }
}

TEST_F(Conformance, NullRectangleInvalidatesTheWholeClientArea) {
    KZWindow w = Settled(40, 40, 200, 150);
    // A null rectangle stands for the whole client area; the last argument 0 asks for no erase.
    EXPECT_NE(PlatInvalidateRect(w, nullptr, 0), 0);
    KZRect update;
    ASSERT_EQ(ProbeGetUpdateRect(w, &update), 1);
    EXPECT_TRUE(RectIs(update, KZRect{0, 0, 200, 150}));
}

TEST_F(Conformance, BeginPaintHandsOutTheUpdateRectangleAndEndPaintValidates) {
    KZWindow w = Settled();
    const KZRect a = {5, 6, 50, 40};
    const KZRect b = {100, 90, 120, 110};
    PlatInvalidateRect(w, &a, 0);
    PlatInvalidateRect(w, &b, 0);
    PlatPaint ps;
    // Called directly instead of from a WM_PAINT handler, which is why no WM_PAINT is expected in
    // the log at the end.
    KZDC dc = PlatBeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.dc, dc);
    // The bounds of a and b together: left 5, top 6, right 120, bottom 110, though the area
    // between them was not invalidated.
    EXPECT_TRUE(RectIs(ps.paint, KZRect{5, 6, 120, 110}));
    EXPECT_EQ(ps.erase, 0) << "no erase was asked for";
    // Once BeginPaint has run, the window no longer needs painting.
    KZRect update;
    EXPECT_EQ(ProbeGetUpdateRect(w, &update), 0);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 0);
    // Each successful BeginPaint needs its EndPaint with the same record; the checks after it show
    // that ending the paint does not make the window invalid again.
    EXPECT_NE(PlatEndPaint(w, &ps), 0);
    EXPECT_EQ(ProbeGetUpdateRect(w, &update), 0);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 0);
    EXPECT_EQ(CountReceived(w, KZ_WM_PAINT), 0);
}

TEST_F(Conformance, BeginPaintReportsAnEraseRequest) {
    KZWindow w = Settled();
    const KZRect r = {10, 10, 30, 30};
    // The last argument 1 requests the erase, which has to show up in ps.erase.
    PlatInvalidateRect(w, &r, 1);
    PlatPaint ps;
    ASSERT_NE(PlatBeginPaint(w, &ps), nullptr);
    EXPECT_NE(ps.erase, 0) << "the class has no background brush, so the erase is left to us";
    PlatEndPaint(w, &ps);
}

TEST_F(Conformance, BeginPaintWithNothingPendingHasAnEmptyRectangle) {
    KZWindow w = Settled();
    PlatPaint ps;
    // Painting without a pending area still succeeds and hands out a device context; just the
    // rectangle is empty.
    ASSERT_NE(PlatBeginPaint(w, &ps), nullptr);
    EXPECT_NE(PlatIsRectEmpty(&ps.paint), 0);
    EXPECT_NE(PlatEndPaint(w, &ps), 0);
}

TEST_F(Conformance, PaintCallsWithoutARecordFail) {
    KZWindow w = Settled();
    // A null record must be refused by both calls, with a null device context and with 0.
    EXPECT_EQ(PlatBeginPaint(w, nullptr), nullptr);
    EXPECT_EQ(PlatEndPaint(w, nullptr), 0);
}

TEST_F(Conformance, PaintMessageWaitsInTheQueueUntilPainted) {
    KZWindow w = Settled();
    // A baseline: Settled left nothing to paint, so the answers of 1 below come from this
    // invalidation.
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 0);
    const KZRect r = {10, 10, 30, 30};
    PlatInvalidateRect(w, &r, 0);
    // Peeking leaves it there, for the window and for the whole thread.
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 1);
    // A null window asks about any window of the thread.
    EXPECT_EQ(PlatPeekWaiting(nullptr, KZ_WM_PAINT, KZ_WM_PAINT), 1);
    // The pending paint lies outside the key range, so the message filter has to hide it.
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 0);
    EXPECT_EQ(CountReceived(w, KZ_WM_PAINT), 0);
    // Dispatches the message to RecordingProc, whose default handling validates the window; that
    // is why the next peek finds nothing.
    ProbePump();
    EXPECT_EQ(CountReceived(w, KZ_WM_PAINT), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 0);
}

TEST_F(Conformance, DefaultProcedureValidatesOnPaint) {
    KZWindow w = Settled();
    PlatInvalidateRect(w, nullptr, 0);
    ASSERT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 1);
    // The default procedure is called by hand with no message dispatched, so the validation can
    // have come from nothing else.
    PlatDefWindowProc(w, KZ_WM_PAINT, 0, 0);
    KZRect update;
    EXPECT_EQ(ProbeGetUpdateRect(w, &update), 0);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 0);
}

// ---- timers -----------------------------------------------------------------------------

TEST_F(Conformance, TimerProducesTimerMessagesUntilKilled) {
    KZWindow w = Settled();
    const uintptr_t id = 52222;
    // For a timer that belongs to a window, the call answers the id it was given.
    EXPECT_EQ(PlatSetTimer(w, id, 10), id);
    ProbeWait(120);
    // Only a lower bound: WM_TIMER has low priority and ticks that are overdue are merged, so
    // twelve intervals of 10 ms don't promise twelve messages.
    EXPECT_GE(CountTimer(w, id), 1);
    EXPECT_NE(PlatKillTimer(w, id), 0);
    ProbePump();  // a tick that came due before the kill may still be on its way
    // Must come after the pump, or a late tick would be counted as one sent after the kill.
    ClearReceived();
    ProbeWait(120);
    EXPECT_EQ(CountTimer(w, id), 0);
    EXPECT_EQ(PlatKillTimer(w, id), 0) << "already killed";
    EXPECT_EQ(PlatKillTimer(w, 7), 0) << "never set";
}

// ---- resizing ---------------------------------------------------------------------------

TEST_F(Conformance, ResizingSendsSizeAtOnceAndMovesTheClientEdges) {
    KZWindow w = Settled(40, 40, 200, 150);
    // The order of the cases matters, as each starts from the size the last one left. From 200x150
    // the first is a change; repeating 300x200 sends nothing; 120x90 after 120x80 changes the
    // height alone and still sends one message.
    const struct {
        int32_t width, height;
        int sizes;
    } cases[] = {{300, 200, 1}, {300, 200, 0}, {120, 80, 1}, {120, 90, 1}};
    for (const auto& c : cases) {
        ClearReceived();
        EXPECT_EQ(ProbeResize(w, c.width, c.height), 1);
        // Counted before anything is pumped, so the message must have been sent inside the resize
        // call and not posted for later.
        EXPECT_EQ(CountReceived(w, KZ_WM_SIZE), c.sizes) << "sent during the call: " << c.width;
        const int at = FirstReceived(w, KZ_WM_SIZE);
        // The unchanged size leaves no message to look at, and FirstReceived answers -1.
        if (at >= 0) {
            EXPECT_EQ(gReceived[at].wParam, KZ_SIZE_RESTORED);
            // WM_SIZE packs the height above the width: 300 by 200 gives (200 << 16) | 300 =
            // 13107500.
            EXPECT_EQ(gReceived[at].lParam, static_cast<intptr_t>((c.height << 16) | c.width));
        }
        KZSize client = {0, 0};
        ASSERT_EQ(ProbeClientSize(w, &client), 1);
        EXPECT_EQ(client.cx, c.width);
        EXPECT_EQ(client.cy, c.height);
        // Whatever is invalidated is clipped to the new client area.
        const KZRect everything = {-50, -50, 1000, 1000};
        PlatInvalidateRect(w, &everything, 0);
        KZRect update;
        ASSERT_EQ(ProbeGetUpdateRect(w, &update), 1);
        EXPECT_TRUE(RectIs(update, KZRect{0, 0, c.width, c.height}));
        // Lets the window be painted, so the area invalidated here does not carry over to the next
        // case.
        ProbeWait(20);
    }
}

// ---- activation, focus and keys by real input -------------------------------------------

TEST_F(Conformance, AClickActivatesItsWindowAndGivesItTheFocusFirst) {
    KZWindow a = Settled(40, 40, 100, 100);
    // Created second, so b holds the activation that the click on a has to take away.
    KZWindow b = Settled(40, 200, 100, 100);
    ProbeWait(50);
    ASSERT_EQ(ProbeActiveWindow(), b) << "the newest window is active";
    // Activation messages from creating the two windows would otherwise be found first by
    // FirstReceived.
    ClearReceived();
    // The position is in client coordinates; the press must report the same point, with y in the
    // high word: (30 << 16) | 20.
    ProbeClick(a, 20, 30);
    ProbeWait(150);
    EXPECT_EQ(ProbeActiveWindow(), a);
    EXPECT_EQ(ProbeFocus(), a);
    // These are log positions, so comparing them below compares arrival order.
    const int activated = FirstReceived(a, KZ_WM_ACTIVATE);
    const int pressed = FirstReceived(a, KZ_WM_LBUTTONDOWN);
    ASSERT_GE(activated, 0);
    ASSERT_GE(pressed, 0);
    // The low word of wParam holds the kind of activation; the high word says whether the window
    // is minimised and is masked off.
    EXPECT_EQ(gReceived[activated].wParam & 0xFFFF, KZ_WA_CLICKACTIVE);
    EXPECT_LT(activated, pressed) << "activated before the press arrives";
    EXPECT_LT(FirstReceived(a, KZ_WM_SETFOCUS), pressed);
    EXPECT_EQ(gReceived[pressed].lParam, static_cast<intptr_t>((30 << 16) | 20));
    const int lost = FirstReceived(b, KZ_WM_ACTIVATE);
    ASSERT_GE(lost, 0);
    EXPECT_EQ(gReceived[lost].wParam & 0xFFFF, KZ_WA_INACTIVE);
    EXPECT_GE(CountReceived(b, KZ_WM_KILLFOCUS), 1);
    // A click on the window that is active already activates nothing again.
    ClearReceived();
    ProbeClick(a, 50, 50);
    ProbeWait(100);
    EXPECT_EQ(CountReceived(a, KZ_WM_ACTIVATE), 0);
    EXPECT_EQ(CountReceived(a, KZ_WM_LBUTTONDOWN), 1);
}

// Answers MA_NOACTIVATE to WM_MOUSEACTIVATE, else records as RecordingProc does.
intptr_t KZ_WINAPI NoActivateProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The message is recorded and gets its default handling first; for WM_MOUSEACTIVATE that
    // answer is then replaced.
    const intptr_t answer = RecordingProc(w, msg, wParam, lParam);
    return msg == KZ_WM_MOUSEACTIVATE ? KZ_MA_NOACTIVATE : answer;
}

TEST_F(Conformance, AClickedWindowThatDeclinesActivationStillGetsThePress) {
    // Not made with Settled, since that always installs RecordingProc.
    KZWindow a = ProbeCreateWindow(NoActivateProc, 40, 40, 100, 100);
    ASSERT_NE(a, nullptr);
    // Settled also waits and empties the log, which covers the creation messages of a.
    KZWindow b = Settled(40, 200, 100, 100);
    ProbeWait(50);
    ASSERT_EQ(ProbeActiveWindow(), b);
    ClearReceived();
    ProbeClick(a, 20, 30);
    ProbeWait(150);
    EXPECT_GE(CountReceived(a, KZ_WM_MOUSEACTIVATE), 1);
    // Declining keeps b active, yet the press is still delivered. MA_NOACTIVATE differs in this
    // from the answers that also discard the mouse message.
    EXPECT_EQ(ProbeActiveWindow(), b);
    EXPECT_EQ(CountReceived(a, KZ_WM_ACTIVATE), 0);
    EXPECT_EQ(CountReceived(a, KZ_WM_LBUTTONDOWN), 1);
}

TEST_F(Conformance, AClickInAreaAWindowGainedReachesIt) {
    KZWindow w = Settled(40, 40, 100, 100);
    ASSERT_EQ(ProbeResize(w, 250, 160), 1);
    ProbeWait(30);
    ClearReceived();
    // The point (200,140) lies outside the original 100 by 100 area but inside 250 by 160, so the
    // press arrives only if hit testing follows the new size.
    ProbeClick(w, 200, 140);
    ProbeWait(100);
    const int pressed = FirstReceived(w, KZ_WM_LBUTTONDOWN);
    ASSERT_GE(pressed, 0);
    EXPECT_EQ(gReceived[pressed].lParam, static_cast<intptr_t>((140 << 16) | 200));
}

TEST_F(Conformance, KeysReachTheFocusWindowWithTheStateOfTheirTime) {
    KZWindow w = Settled(40, 40, 100, 100);
    ProbeClick(w, 10, 10);  // activated and focused, whatever was before
    ProbeWait(100);
    // Key messages go to the window with the focus, so without it every later check would fail for
    // the wrong reason.
    ASSERT_EQ(ProbeFocus(), w);
    ClearReceived();
    // Shift encloses the A: it is pressed first and released last, so both A messages belong to a
    // time when Shift was down.
    ProbeKey(KZ_VK_SHIFT, 1);
    ProbeKey(KZ_VK_A, 1);
    ProbeKey(KZ_VK_A, 0);
    ProbeKey(KZ_VK_SHIFT, 0);
    ProbeWait(100);
    int down = -1, up = -1;
    for (int i = 0; i < gReceivedCount; ++i) {
        // Shift sends key messages of its own; filtering by wParam leaves those of A.
        if (gReceived[i].window != w || gReceived[i].wParam != KZ_VK_A) continue;
        if (gReceived[i].message == KZ_WM_KEYDOWN && down < 0) down = i;
        if (gReceived[i].message == KZ_WM_KEYUP && up < 0) up = i;
    }
    ASSERT_GE(down, 0);
    ASSERT_GE(up, 0);
    // The flags of a key message occupy 32 bits. Cutting lParam to that width keeps a
    // sign-extended upper half out of the shifts on 64-bit builds.
    const uint32_t downBits = static_cast<uint32_t>(gReceived[down].lParam);
    const uint32_t upBits = static_cast<uint32_t>(gReceived[up].lParam);
    EXPECT_EQ(downBits & 0xFFFF, 1u) << "a repeat count of 1";
    EXPECT_EQ((downBits >> 16) & 0xFF, 0x1Eu) << "the scan code of A";
    // Bit 30 tells whether the key was down before and bit 31 whether it is being released. A
    // first press has both clear, giving 0; a release has both set, giving 3.
    EXPECT_EQ(downBits >> 30, 0u) << "up before, going down";
    EXPECT_EQ(upBits >> 30, 3u) << "down before, going up";
    // GetKeyState reports a held key in the top bit of a 16-bit value, so it reads as negative.
    // The value was taken while the message was handled, not now, when Shift is up again.
    EXPECT_LT(gReceived[down].shift, 0) << "Shift was down as A went down";
    EXPECT_EQ(ProbeKeyState(KZ_VK_SHIFT) & 0x8000, 0);
}

// ---- the queue --------------------------------------------------------------------------

TEST_F(Conformance, PeekFindsAPostedKeyInTheKeyRangeOnlyAndLeavesIt) {
    KZWindow w = Settled();
    // Posting puts the message in the queue without changing the keyboard state or needing the
    // focus.
    ASSERT_EQ(ProbePost(w, KZ_WM_KEYDOWN, 0x41, 1), 1);
    // A mouse filter must not see the key, whether asked for the window or for the whole thread.
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 0);
    EXPECT_EQ(PlatPeekWaiting(nullptr, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 0);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 1) << "not removed";
    EXPECT_EQ(PlatPeekWaiting(nullptr, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 1) << "the thread's queue";
    // Neither kind of peek may dispatch the message; it reaches the procedure through the pump
    // that follows.
    EXPECT_EQ(CountReceived(w, KZ_WM_KEYDOWN), 0);
    EXPECT_GE(ProbePump(), 1);
    EXPECT_EQ(CountReceived(w, KZ_WM_KEYDOWN), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 0);
}

TEST_F(Conformance, PeekForOneWindowIgnoresAnother) {
    KZWindow a = Settled(40, 40, 100, 100);
    KZWindow b = Settled(40, 200, 100, 100);
    ProbePost(a, KZ_WM_LBUTTONDOWN, 0, 0);
    // The press waits in the thread's queue for a, so a question about b must not report it.
    EXPECT_EQ(PlatPeekWaiting(b, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 0);
    EXPECT_EQ(PlatPeekWaiting(a, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 1);
    ProbePump();
    EXPECT_EQ(CountReceived(a, KZ_WM_LBUTTONDOWN), 1);
}

// ---- coordinates ------------------------------------------------------------------------

TEST_F(Conformance, ClientToScreenAddsTheClientOrigin) {
    // The probe window has no frame, so its client origin is the position it was created at,
    // (120,90). Points outside the client area are shifted just the same: (-20,-30) gives
    // (100,60), with no clamping.
    KZWindow w = Settled(120, 90, 160, 100);
    const struct { KZPoint in, out; } cases[] = {
        {{0, 0}, {120, 90}}, {{5, 7}, {125, 97}}, {{-20, -30}, {100, 60}}, {{500, 400}, {620, 490}},
    };
    for (const auto& c : cases) {
        KZPoint p = c.in;
        EXPECT_NE(PlatClientToScreen(w, &p), 0);
        EXPECT_EQ(p.x, c.out.x) << c.in.x;
        EXPECT_EQ(p.y, c.out.y) << c.in.y;
    }
    EXPECT_EQ(PlatClientToScreen(w, nullptr), 0);
    KZPoint cursor;
    // Where the pointer is depends on the session, so success is checked and the position is not.
    EXPECT_NE(PlatGetCursorPos(&cursor), 0);
    EXPECT_EQ(PlatGetCursorPos(nullptr), 0);
}

// ---- window classes and windows ---------------------------------------------------------

TEST_F(Conformance, RegisteringAClassTwiceFailsTheSecondTime) {
    KZWChar name[48];
    UniqueClassName(name);
    const PlatWndClass cls = {KZ_CS_HREDRAW | KZ_CS_VREDRAW, RecordingProc, nullptr,
                              PlatLoadArrowCursor(), name};
    EXPECT_NE(cls.cursor, nullptr);
    EXPECT_NE(PlatRegisterClass(&cls), 0);
    // The same name a second time is refused, even with an identical description.
    EXPECT_EQ(PlatRegisterClass(&cls), 0);
    EXPECT_EQ(PlatRegisterClass(nullptr), 0);
}

TEST_F(Conformance, CreationSendsCreateAndDestructionSendsDestroy) {
    KZWChar name[48];
    UniqueClassName(name);
    const PlatWndClass cls = {0, RecordingProc, nullptr, PlatLoadArrowCursor(), name};
    ASSERT_NE(PlatRegisterClass(&cls), 0);
    KZWindow w = PlatCreateWindow(0, name, KZ_WTEXT(""), KZ_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Nothing has been pumped since the creation call, so the message must have been sent during
    // it.
    EXPECT_EQ(CountReceived(w, KZ_WM_CREATE), 1) << "sent during creation";
    EXPECT_EQ(CountReceived(w, KZ_WM_DESTROY), 0);
    EXPECT_NE(ProbeIsWindow(w), 0);
    EXPECT_NE(PlatDestroyWindow(w), 0);
    EXPECT_EQ(CountReceived(w, KZ_WM_DESTROY), 1) << "sent during destruction";
    // The handle value is still in w but no longer names a window, so a second destruction has to
    // report failure.
    EXPECT_EQ(ProbeIsWindow(w), 0);
    EXPECT_EQ(PlatDestroyWindow(w), 0) << "already destroyed";
}

TEST_F(Conformance, CreatingAWindowOfAnUnknownClassFails) {
    KZWChar name[48];
    // The name is made up but never registered, so the lookup of the class has to fail.
    UniqueClassName(name);
    EXPECT_EQ(PlatCreateWindow(0, name, KZ_WTEXT(""), KZ_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(PlatCreateWindow(0, nullptr, KZ_WTEXT(""), KZ_WS_POPUP, 0, 0, 10, 10, nullptr, nullptr),
              nullptr);
}

TEST_F(Conformance, TopmostPopupKeepsItsStyleAndOwner) {
    // An owner, not a parent: the new window is a popup, and its position is given in screen
    // coordinates.
    KZWindow owner = Settled(40, 40, 100, 100);
    KZWChar name[48];
    UniqueClassName(name);
    const PlatWndClass cls = {KZ_CS_HREDRAW | KZ_CS_VREDRAW, RecordingProc, nullptr,
                              PlatLoadArrowCursor(), name};
    ASSERT_NE(PlatRegisterClass(&cls), 0);
    KZWindow w = PlatCreateWindow(KZ_WS_EX_TOPMOST, name, KZ_WTEXT(""), KZ_WS_POPUP | KZ_WS_VISIBLE,
                                  300, 60, 100, 80, owner, nullptr);
    ASSERT_NE(w, nullptr);
    uint32_t style = 0, exStyle = 0;
    KZWindow actualOwner = nullptr;
    ASSERT_EQ(ProbeWindowStyle(w, &style, &exStyle, &actualOwner), 1);
    // Masked to the two bits asked for, because the window system may add style bits of its own.
    EXPECT_EQ(style & (KZ_WS_POPUP | KZ_WS_VISIBLE), KZ_WS_POPUP | KZ_WS_VISIBLE);
    EXPECT_NE(exStyle & KZ_WS_EX_TOPMOST, 0u);
    EXPECT_EQ(actualOwner, owner);
    // Frameless: the client area starts at the position given.
    KZPoint origin = {0, 0};
    PlatClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 300);
    EXPECT_EQ(origin.y, 60);
    ProbeWait(20);
    EXPECT_GE(CountReceived(w, KZ_WM_PAINT), 1) << "a visible window is painted once";
    EXPECT_NE(PlatDestroyWindow(w), 0);
    // A destroyed window has no style to report. The probe answers 0.
    EXPECT_EQ(ProbeWindowStyle(w, &style, &exStyle, &actualOwner), 0);
}

// ---- rectangles -------------------------------------------------------------------------

TEST(ConformanceRect, IntersectionEmptinessAndContainment) {
    // Rectangles include their left and top edges and exclude right and bottom, so neighbours that
    // touch at 10 share nothing. An overlap takes the larger left and top and the smaller right
    // and bottom: {-20,-20,-5,-5} with {-10,-30,0,-8} gives {-10,-20,-5,-8}.
    const struct { KZRect a, b; int32_t result; KZRect out; } intersections[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, 1, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 0, 0}},   // touching edges share nothing
        {{0, 0, 10, 10}, {20, 20, 30, 30}, 0, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, 1, {2, 2, 4, 4}},
        {{0, 0, 10, 10}, {0, 10, 10, 20}, 0, {0, 0, 0, 0}},   // touching the bottom edge
        {{0, 0, 0, 10}, {0, 0, 10, 10}, 0, {0, 0, 0, 0}},     // an empty rectangle
        {{0, 0, 100, 100}, {50, 50, 20, 60}, 0, {0, 0, 0, 0}},  // an inverted one inside
        {{-5, -5, 5, 5}, {-10, 0, 0, 10}, 1, {-5, 0, 0, 5}},
        {{-20, -20, -5, -5}, {-10, -30, 0, -8}, 1, {-10, -20, -5, -8}},
    };
    for (const auto& c : intersections) {
        // Filled with 99 so that an empty intersection passes only if zeros are really written to
        // the result.
        KZRect out = {99, 99, 99, 99};
        EXPECT_EQ(PlatIntersectRect(&out, &c.a, &c.b), c.result);
        EXPECT_TRUE(RectIs(out, c.out));
        out = KZRect{99, 99, 99, 99};
        EXPECT_EQ(PlatIntersectRect(&out, &c.b, &c.a), c.result) << "symmetric";
        EXPECT_TRUE(RectIs(out, c.out));
    }
    // The result may be written over either input.
    KZRect a = {0, 0, 10, 10}, b = {5, 2, 20, 8};
    EXPECT_NE(PlatIntersectRect(&a, &a, &b), 0);
    EXPECT_TRUE(RectIs(a, KZRect{5, 2, 10, 8}));
    const KZRect apart = {0, 0, 4, 4};
    // b now starts at x = 5, beyond the right edge 4 of the other, so the result is empty and b
    // itself is overwritten with zeros.
    EXPECT_EQ(PlatIntersectRect(&b, &apart, &b), 0);
    EXPECT_TRUE(RectIs(b, KZRect{0, 0, 0, 0}));
    const KZRect r = {10, 20, 30, 40};
    // For {10,20,30,40} the corner (10,20) is inside and (29,39) is the last point inside; x = 30
    // or y = 40 is already out.
    const struct { KZPoint p; int32_t in; } points[] = {
        {{10, 20}, 1}, {{29, 39}, 1}, {{30, 20}, 0}, {{10, 40}, 0}, {{9, 25}, 0}, {{15, 19}, 0},
    };
    for (const auto& c : points) EXPECT_EQ(PlatPtInRect(&r, c.p), c.in) << c.p.x << "," << c.p.y;
    const KZRect flat = {5, 5, 5, 9};
    EXPECT_EQ(PlatPtInRect(&flat, KZPoint{5, 5}), 0) << "an empty rectangle contains nothing";
    // Empty means that right is not beyond left or bottom is not beyond top, so the reversed
    // {5,5,1,9} counts as empty. The sign plays no part: {-3,-3,-1,-1} has an area.
    const struct { KZRect r; int32_t empty; } rects[] = {
        {{0, 0, 1, 1}, 0}, {{0, 0, 0, 1}, 1}, {{0, 0, 1, 0}, 1}, {{5, 5, 1, 9}, 1}, {{-3, -3, -1, -1}, 0},
    };
    for (const auto& c : rects) EXPECT_EQ(PlatIsRectEmpty(&c.r), c.empty);
    KZRect set;
    // Reversed corners are neither swapped nor refused.
    EXPECT_NE(PlatSetRect(&set, 4, 3, 2, 1), 0);
    EXPECT_TRUE(RectIs(set, KZRect{4, 3, 2, 1})) << "SetRect stores the values as given";
}

TEST(ConformanceRect, MissingArgumentsAnswerFailure) {
    KZRect r = {0, 0, 10, 10};
    EXPECT_EQ(PlatIntersectRect(nullptr, &r, &r), 0);
    EXPECT_EQ(PlatIntersectRect(&r, nullptr, &r), 0);
    EXPECT_EQ(PlatIntersectRect(&r, &r, nullptr), 0);
    EXPECT_EQ(PlatPtInRect(nullptr, KZPoint{1, 1}), 0);
    // The one null argument here that is answered with 1: a missing rectangle counts as empty.
    EXPECT_EQ(PlatIsRectEmpty(nullptr), 1);
    EXPECT_EQ(PlatSetRect(nullptr, 0, 0, 1, 1), 0);
}

// ---- regions ----------------------------------------------------------------------------

// The union of the rectangles given; an empty region when there are none.
KZRegion RegionOf(std::initializer_list<KZRect> rects) {
    // Starts from an empty region so that each rectangle can be added in place. The caller owns
    // the result and must delete it.
    KZRegion r = PlatCreateRectRgn(0, 0, 0, 0);
    for (const KZRect& x : rects) {
        KZRegion part = PlatCreateRectRgn(x.left, x.top, x.right, x.bottom);
        PlatCombineRgn(r, r, part, KZ_RGN_OR);
        // The union has already taken over the area, so the piece can go at once.
        PlatDeleteRegion(part);
    }
    return r;
}

// Two regions cover the same area when their symmetric difference is empty.
bool SameArea(KZRegion a, KZRegion b) {
    // The destination of a combination must be an existing region, even though its content is
    // replaced. A combination that fails does not answer KZ_NULLREGION, so it counts as a
    // different area.
    KZRegion x = PlatCreateRectRgn(0, 0, 0, 0);
    const int32_t result = PlatCombineRgn(x, a, b, KZ_RGN_XOR);
    PlatDeleteRegion(x);
    return result == KZ_NULLREGION;
}

TEST(ConformanceRegion, CombinationResultsAndAreas) {
    // The result names the shape: nothing left is NULLREGION, one rectangle SIMPLEREGION, more
    // than one COMPLEXREGION. The area is listed in horizontal bands; the overlapping union is x
    // 0-10 for y 0-5, x 0-15 for y 5-10 and x 5-15 for y 10-15. Neighbours that form one rectangle
    // must be merged, so the side by side union counts as simple.
    const struct {
        const char* what;
        KZRect a, b;
        int32_t mode, result;
        std::initializer_list<KZRect> area;
    } cases[] = {
        {"overlapping union", {0, 0, 10, 10}, {5, 5, 15, 15}, KZ_RGN_OR, KZ_COMPLEXREGION,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"side by side union", {0, 0, 10, 10}, {10, 0, 20, 10}, KZ_RGN_OR, KZ_SIMPLEREGION,
         {{0, 0, 20, 10}}},
        {"stacked union", {0, 0, 10, 10}, {0, 10, 10, 20}, KZ_RGN_OR, KZ_SIMPLEREGION, {{0, 0, 10, 20}}},
        {"union with a contained rectangle", {0, 0, 10, 10}, {2, 2, 5, 5}, KZ_RGN_OR, KZ_SIMPLEREGION,
         {{0, 0, 10, 10}}},
        {"disjoint union", {0, 0, 10, 10}, {20, 20, 30, 30}, KZ_RGN_OR, KZ_COMPLEXREGION,
         {{0, 0, 10, 10}, {20, 20, 30, 30}}},
        {"union with an empty region", {0, 0, 10, 10}, {5, 5, 5, 5}, KZ_RGN_OR, KZ_SIMPLEREGION,
         {{0, 0, 10, 10}}},
        {"corner cut away", {0, 0, 10, 10}, {5, 5, 15, 15}, KZ_RGN_DIFF, KZ_COMPLEXREGION,
         {{0, 0, 10, 5}, {0, 5, 5, 10}}},
        {"side cut away", {0, 0, 10, 10}, {5, -5, 15, 15}, KZ_RGN_DIFF, KZ_SIMPLEREGION, {{0, 0, 5, 10}}},
        {"hole punched", {0, 0, 30, 30}, {10, 10, 20, 20}, KZ_RGN_DIFF, KZ_COMPLEXREGION,
         {{0, 0, 30, 10}, {0, 10, 10, 20}, {20, 10, 30, 20}, {0, 20, 30, 30}}},
        {"all cut away", {0, 0, 10, 10}, {-1, -1, 11, 11}, KZ_RGN_DIFF, KZ_NULLREGION, {}},
        {"nothing cut away", {0, 0, 10, 10}, {20, 0, 30, 10}, KZ_RGN_DIFF, KZ_SIMPLEREGION,
         {{0, 0, 10, 10}}},
        {"intersection", {0, 0, 10, 10}, {5, 5, 15, 15}, KZ_RGN_AND, KZ_SIMPLEREGION, {{5, 5, 10, 10}}},
        {"no intersection", {0, 0, 10, 10}, {10, 10, 15, 15}, KZ_RGN_AND, KZ_NULLREGION, {}},
        {"symmetric difference", {0, 0, 10, 10}, {0, 5, 10, 15}, KZ_RGN_XOR, KZ_COMPLEXREGION,
         {{0, 0, 10, 5}, {0, 10, 10, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZRegion a = PlatCreateRectRgn(c.a.left, c.a.top, c.a.right, c.a.bottom);
        KZRegion b = PlatCreateRectRgn(c.b.left, c.b.top, c.b.right, c.b.bottom);
        KZRegion out = PlatCreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(out, nullptr);
        // The order of the sources matters for KZ_RGN_DIFF, which takes b away from a.
        EXPECT_EQ(PlatCombineRgn(out, a, b, c.mode), c.result);
        KZRegion expected = RegionOf(c.area);
        // Compared by area, because the same shape can be cut into rectangles in different ways.
        EXPECT_TRUE(SameArea(out, expected));
        // The sources are left as they were.
        KZRegion a2 = RegionOf({c.a});
        EXPECT_TRUE(SameArea(a, a2));
        for (KZRegion r : {a, b, out, expected, a2}) EXPECT_NE(PlatDeleteRegion(r), 0);
    }
}

TEST(ConformanceRegion, BoxOfAUnionIsItsBoundsAndNoMore) {
    // Two overlapping squares with bounds {0,0,15,15} and two corners left uncovered. Subtracting
    // a box leaves nothing exactly when the union fits inside it, which tests the bounds without
    // reading them.
    KZRegion u = RegionOf({{0, 0, 10, 10}, {5, 5, 15, 15}});
    KZRegion scratch = PlatCreateRectRgn(0, 0, 0, 0);
    // With the bottom at 14 one strip remains, y 14-15 for x 5-15; with the left at 1 the strip is
    // x 0-1 for y 0-10. Each is a single rectangle, hence SIMPLEREGION.
    const struct { KZRect probe; int32_t mode, result; } probes[] = {
        {{0, 0, 15, 15}, KZ_RGN_DIFF, KZ_NULLREGION},       // inside the bounds
        {{0, 0, 15, 14}, KZ_RGN_DIFF, KZ_SIMPLEREGION},     // reaches the bottom row
        {{1, 0, 15, 15}, KZ_RGN_DIFF, KZ_SIMPLEREGION},     // reaches the left column
        {{10, 0, 15, 5}, KZ_RGN_AND, KZ_NULLREGION},        // the uncovered corners
        {{0, 10, 5, 15}, KZ_RGN_AND, KZ_NULLREGION},
        {{9, 9, 11, 11}, KZ_RGN_AND, KZ_SIMPLEREGION},
    };
    for (const auto& p : probes) {
        KZRegion probe = PlatCreateRectRgn(p.probe.left, p.probe.top, p.probe.right, p.probe.bottom);
        EXPECT_EQ(PlatCombineRgn(scratch, u, probe, p.mode), p.result)
            << p.probe.left << "," << p.probe.top << "," << p.probe.right << "," << p.probe.bottom;
        PlatDeleteRegion(probe);
    }
    PlatDeleteRegion(scratch);
    PlatDeleteRegion(u);
}

TEST(ConformanceRegion, DestinationMayBeASourceAndCopyTakesOneSource) {
    KZRegion a = PlatCreateRectRgn(0, 0, 10, 10);
    KZRegion b = PlatCreateRectRgn(5, 0, 20, 10);
    // The destination is also the first source: a grows from x 0-10 to x 0-20.
    EXPECT_EQ(PlatCombineRgn(a, a, b, KZ_RGN_OR), KZ_SIMPLEREGION);
    KZRegion expected = RegionOf({{0, 0, 20, 10}});
    EXPECT_TRUE(SameArea(a, expected));
    // Here the destination is the second source. Subtracting x 5-20 from x 0-20 leaves x 0-5 in b,
    // so the old b must be read before it is overwritten.
    EXPECT_EQ(PlatCombineRgn(b, a, b, KZ_RGN_DIFF), KZ_SIMPLEREGION);
    KZRegion left = RegionOf({{0, 0, 5, 10}});
    EXPECT_TRUE(SameArea(b, left));
    KZRegion copy = PlatCreateRectRgn(0, 0, 0, 0);
    // Copying reads the first source alone, so a null second one is accepted, unlike for the union
    // tested below.
    EXPECT_EQ(PlatCombineRgn(copy, a, nullptr, KZ_RGN_COPY), KZ_SIMPLEREGION);
    EXPECT_TRUE(SameArea(copy, expected));
    // All three arguments are the same region, which ends up empty.
    EXPECT_EQ(PlatCombineRgn(a, a, a, KZ_RGN_DIFF), KZ_NULLREGION);
    for (KZRegion r : {a, b, expected, left, copy}) PlatDeleteRegion(r);
}

TEST(ConformanceRegion, CoordinatesAreOrderedAndBadArgumentsFail) {
    // The corners are given in reverse; the region is the same as from (0,0) to (10,10), unlike a
    // rectangle, which would keep them and count as empty.
    KZRegion reversed = PlatCreateRectRgn(10, 10, 0, 0);
    ASSERT_NE(reversed, nullptr);
    KZRegion normal = RegionOf({{0, 0, 10, 10}});
    EXPECT_TRUE(SameArea(reversed, normal));
    KZRegion out = PlatCreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(PlatCombineRgn(out, nullptr, normal, KZ_RGN_OR), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(nullptr, normal, normal, KZ_RGN_OR), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(out, normal, nullptr, KZ_RGN_OR), KZ_RGN_ERROR);
    // The combination modes run from 1 to 5, so 0 and 6 are the nearest values outside on either
    // side.
    EXPECT_EQ(PlatCombineRgn(out, normal, normal, 0), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(out, normal, normal, 6), KZ_RGN_ERROR);
    EXPECT_EQ(PlatDeleteRegion(nullptr), 0);
    // The failed calls have neither deleted nor damaged the regions, so each can still be deleted
    // once.
    for (KZRegion r : {reversed, normal, out}) EXPECT_NE(PlatDeleteRegion(r), 0);
}

// ---- files ------------------------------------------------------------------------------

class ConformanceFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Latin, CJK and a character beyond the basic plane (a surrogate pair).
        ASSERT_GT(ProbeScratchPath(KZ_WTEXT("\u00e9t\u00e9-\u65e5\u672c-\U0001F600.kzd"), path_, 512), 0);
        // Writes the ten digits without the terminating zero, so the size on disk is 10.
        ASSERT_EQ(ProbeWriteFile(path_, kContent, 10), 1);
    }
    void TearDown() override { ProbeDeleteFile(path_); }

    static constexpr char kContent[] = "0123456789";
    KZWChar path_[512];
};
// Before C++17 a static constexpr member that is passed by address needs this definition outside
// the class, or linking fails.
constexpr char ConformanceFile::kContent[];

TEST_F(ConformanceFile, ReadsByANonAsciiPathInChunksUntilTheEnd) {
    PlatFile f = PlatFileOpenRead(path_);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 10);
    // Zeroed, because the file holds no terminator and the string comparison below needs one.
    char buffer[16] = {};
    // Ten bytes in steps of four give 4, 4 and 2. The two zeros show that reading at the end stays
    // at the end.
    const int32_t expected[] = {4, 4, 2, 0, 0};
    int32_t offset = 0;
    for (int32_t n : expected) {
        // The offset never exceeds 10, so even the reads at the end have room for four bytes in
        // the buffer of 16.
        EXPECT_EQ(PlatFileRead(f, buffer + offset, 4), n);
        offset += n;
    }
    EXPECT_STREQ(buffer, "0123456789");
    EXPECT_EQ(PlatFileSize(f), 10) << "reading does not change the size";
    PlatFileClose(f);
}

TEST_F(ConformanceFile, SecondOpenFailsUntilTheFirstIsClosed) {
    // The same file through another spelling of its path: "./" before the name.
    KZWChar other[520];
    int32_t slash = -1, n = 0;
    for (; path_[n]; ++n) {
        // Both separators are accepted, since the two backends may write paths differently.
        if (path_[n] == '/' || path_[n] == '\\') slash = n;
    }
    ASSERT_GE(slash, 0);
    // Runs up to and including n, which copies the terminator. After the last separator it inserts
    // a dot and the same separator again, so "dir/x" becomes "dir/./x".
    for (int32_t i = 0, o = 0; i <= n; ++i) {
        other[o++] = path_[i];
        if (i == slash) {
            other[o++] = '.';
            other[o++] = path_[slash];
        }
    }
    PlatFile first = PlatFileOpenRead(path_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PlatFileOpenRead(path_), nullptr);
    EXPECT_EQ(PlatFileOpenRead(other), nullptr) << "the same file by another path";
    PlatFileClose(first);
    // Opening by the other spelling now works, which shows that the refusal above came from the
    // first handle and not from a malformed path.
    PlatFile again = PlatFileOpenRead(other);
    EXPECT_NE(again, nullptr);
    PlatFileClose(again);
}

TEST_F(ConformanceFile, EmptyFileHasSizeZeroAndReadsNothing) {
    // Replaces the ten digits written by SetUp with an empty file.
    ASSERT_EQ(ProbeWriteFile(path_, nullptr, 0), 1);
    PlatFile f = PlatFileOpenRead(path_);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 0);
    char buffer[4];
    EXPECT_EQ(PlatFileRead(f, buffer, 4), 0);
    PlatFileClose(f);
}

TEST_F(ConformanceFile, MissingFilesAndBadArgumentsFail) {
    KZWChar missing[512];
    ASSERT_GT(ProbeScratchPath(KZ_WTEXT("no-such-file.kzd"), missing, 512), 0);
    EXPECT_EQ(PlatFileOpenRead(missing), nullptr);
    // The scratch directory itself is no file to read.
    int32_t slash = -1;
    for (int32_t i = 0; missing[i]; ++i) {
        if (missing[i] == '/' || missing[i] == '\\') slash = i;
    }
    ASSERT_GT(slash, 0);
    // Ending the string at the last separator leaves the path of the directory, which exists, so
    // this refusal differs from that of the missing file.
    missing[slash] = 0;
    EXPECT_EQ(PlatFileOpenRead(missing), nullptr) << "a directory";
    EXPECT_EQ(PlatFileOpenRead(nullptr), nullptr);
    EXPECT_EQ(PlatFileOpenRead(KZ_WTEXT("")), nullptr);
    // A size of 0 belongs to a real empty file, so a missing handle is told apart by -1.
    EXPECT_EQ(PlatFileSize(nullptr), -1);
    char buffer[4];
    EXPECT_EQ(PlatFileRead(nullptr, buffer, 4), 0);
    // Nothing is returned to check; the call must simply do nothing.
    PlatFileClose(nullptr);
    PlatFile f = PlatFileOpenRead(path_);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileRead(f, buffer, 0), 0);
    EXPECT_EQ(PlatFileRead(f, buffer, -1), 0);
    EXPECT_EQ(PlatFileRead(f, nullptr, 4), 0);
    // Reads the first four bytes, so the position was still 0 after the three refused reads.
    EXPECT_EQ(PlatFileRead(f, buffer, 4), 4) << "failed reads moved nothing";
    EXPECT_EQ(buffer[0], '0');
    PlatFileClose(f);
}

// ---- text -------------------------------------------------------------------------------

struct Conversion {
    const char* what;
    const char* src;
    // -1 means up to and including the terminating zero, which then appears in the result as well.
    int32_t srcBytes;
    // The expected UTF-16 units, with two entries for a character beyond the basic plane.
    std::initializer_list<uint16_t> wide;
};

void ExpectConversion(uint32_t codePage, const Conversion& c) {
    SCOPED_TRACE(c.what);
    const int32_t n = static_cast<int32_t>(c.wide.size());
    // A null destination of size 0 asks how many units are needed; the same number must come back
    // from the real conversion.
    EXPECT_EQ(PlatMultiByteToWide(codePage, c.src, c.srcBytes, nullptr, 0), n) << "size query";
    KZWChar out[64];
    // A marker in each unit makes a write past the result visible. The check at the end reads
    // out[n], so an expectation must stay shorter than 64 units.
    for (KZWChar& ch : out) ch = 0x7777;
    ASSERT_EQ(PlatMultiByteToWide(codePage, c.src, c.srcBytes, out, 64), n);
    int i = 0;
    for (uint16_t expected : c.wide) {
        EXPECT_EQ(static_cast<uint16_t>(out[i]), expected) << "at " << i;
        ++i;
    }
    EXPECT_EQ(static_cast<uint16_t>(out[n]), 0x7777) << "nothing written past the result";
}

TEST(ConformanceText, Utf8SequencesOfEveryLength) {
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten 0x200
    // give 0xDE00. Literals such as "A\xFF" "B" are split because B is a hex digit and would
    // otherwise become part of the escape.
    const Conversion cases[] = {
        {"ascii", "kzui", 4, {'k', 'z', 'u', 'i'}},
        {"two bytes", "\xC3\xA9", 2, {0x00E9}},
        {"three bytes", "\xE2\x82\xAC", 3, {0x20AC}},
        {"four bytes make a surrogate pair", "\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},
        {"mixed", "a\xC3\xA9\xE6\x97\xA5z", 7, {'a', 0x00E9, 0x65E5, 'z'}},
        {"an invalid byte becomes U+FFFD", "A\xFF" "B", 3, {'A', 0xFFFD, 'B'}},
        {"a stray continuation byte", "A\x80" "B", 3, {'A', 0xFFFD, 'B'}},
        {"through the terminator", "\xC3\xA9x", -1, {0x00E9, 'x', 0}},
        {"only the terminator", "", -1, {0}},
        {"a length stops before the terminator", "abc", 2, {'a', 'b'}},
        {"an embedded NUL is a character", "a\0b", 3, {'a', 0, 'b'}},
        {"the highest code point", "\xF4\x8F\xBF\xBF", 4, {0xDBFF, 0xDFFF}},
        {"a noncharacter is kept", "\xEF\xBF\xBF", 3, {0xFFFF}},
    };
    for (const auto& c : cases) ExpectConversion(KZ_CP_UTF8, c);
}

TEST(ConformanceText, IllFormedUtf8IsReplacedPieceByPiece) {
    // One U+FFFD for each piece the platform's decoder gives up on; the byte that ends a
    // sequence early is never swallowed with it.
    const Conversion cases[] = {
        {"invalid lead bytes", "\xFF\xFE", 2, {0xFFFD, 0xFFFD}},
        {"an overlong two-byte form", "\xC0\xAF", 2, {0xFFFD, 0xFFFD}},
        {"cut short by ASCII", "\xE2\x82" "A", 3, {0xFFFD, 'A'}},
        {"cut short by the end", "x\xE2\x82", 3, {'x', 0xFFFD}},
        {"four bytes cut short by the end", "\xF0\x9F\x98", 3, {0xFFFD}},
        {"an overlong three-byte form", "\xE0\x80\x80", 3, {0xFFFD, 0xFFFD}},
        {"an overlong four-byte form", "\xF0\x80\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"an overlong form cut short by the end", "\xF0\x80\x80", 3, {0xFFFD}},
        {"an encoded high surrogate", "\xED\xA0\x80", 3, {0xFFFD, 0xFFFD}},
        {"an encoded low surrogate", "\xED\xBF\xBF", 3, {0xFFFD, 0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 4, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", 5, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"a bad second byte, then a character", "\xF1\x80\x80\xC3\xA9", 5, {0xFFFD, 0x00E9}},
    };
    // The number of replacements is not the number of bytes: E2 82 before 'A' gives one, E0 80 80
    // gives two and F0 80 80 80 gives three. A simplified decoder that replaces byte by byte would
    // fail here.
    for (const auto& c : cases) ExpectConversion(KZ_CP_UTF8, c);
}

TEST(ConformanceText, AnsiIsWindows1252) {
    // 0x80-0x9F, where Windows-1252 differs from Latin-1; the five unassigned bytes map to
    // the C1 controls of the same value.
    const uint16_t upper[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    char src[32];
    // The array has no terminator, so the conversion below must be given its length of 32.
    for (int i = 0; i < 32; ++i) src[i] = static_cast<char>(0x80 + i);
    KZWChar out[32];
    ASSERT_EQ(PlatMultiByteToWide(KZ_CP_ACP, src, 32, out, 32), 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<uint16_t>(out[i]), upper[i]) << "byte " << 0x80 + i;
    const Conversion latin[] = {
        {"ascii and Latin-1", "A\xA0\xE9\xFF", 4, {'A', 0x00A0, 0x00E9, 0x00FF}},
        {"through the terminator", "\xE9", -1, {0x00E9, 0}},
        {"the euro sign through the terminator", "\x80", -1, {0x20AC, 0}},
    };
    for (const auto& c : latin) ExpectConversion(KZ_CP_ACP, c);
}

TEST(ConformanceText, ShortDestinationsAndBadArgumentsAnswerZero) {
    KZWChar out[8];
    // A destination that is too small answers 0, not the number of units that did fit.
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "\xF0\x9F\x98\x80", 4, out, 1), 0) << "a pair needs two";
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", -1, out, 3), 0) << "no room for the terminator";
    // Three letters and the terminator make four, the smallest size that works with -1.
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", -1, out, 4), 4);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, out, 2), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, out, 3), 3) << "exactly enough";
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_ACP, "abc", 3, out, 2), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, nullptr, 3, out, 8), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 0, out, 8), 0);
    // Of the negative lengths tried in these tests, -1 alone has a meaning; -2 is an error, and so
    // is a length of 0.
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", -2, out, 8), 0);
    // A null destination is a size query just when its size is 0; with a size of 8 it is an error.
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, nullptr, 8), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, out, -1), 0);
    EXPECT_EQ(PlatMultiByteToWide(437, "abc", 3, out, 8), 0) << "only UTF-8 and ANSI";
}

// ---- time -----------------------------------------------------------------------------

TEST_F(Conformance, TickCountAdvancesWithTime) {
    const uint32_t start = PlatGetTickCount();
    ProbeWait(50);
    const uint32_t elapsed = PlatGetTickCount() - start;  // unsigned: survives the wrap
    EXPECT_GE(elapsed, 50u);
    // Loose enough for a slow machine, yet it catches a wrong unit: 50 ms counted in microseconds
    // would be 50000.
    EXPECT_LT(elapsed, 10000u);
}

}  // namespace
