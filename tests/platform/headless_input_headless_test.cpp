// The headless kit's host-test calls: resizing, the host's timers, activation by a press,
// the keyboard focus, key and character input with the key state, the clipboard, leave
// tracking, DPI, and a reset that leaves none of the kit's memory behind.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "kzui/headless.h"
#include "platform/platform.h"
#include "support/message_log.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

using Received = LoggedMessage;

// One log for every window that runs LogProc, so the order of messages between windows is kept and
// a test can check that, say, the loser's WM_KILLFOCUS precedes the winner's WM_SETFOCUS. It
// outlives the windows and the kit's reset, so the fixture empties it separately.
MessageLog gLog;
// Set while a key message is dispatched: the key state the procedure saw.
int16_t gShiftSeen = 0;
KZRect gSuggested{0, 0, 0, 0};  // WM_DPICHANGED's rectangle, read while it is sent
// Read when the press is made, not when it is pumped, so a test sets it before KZHMouse. Zero
// leaves the answer to the default procedure, which is how a child's question reaches its parent.
intptr_t gMouseActivateAnswer = 0;  // nonzero: LogProc's own answer to WM_MOUSEACTIVATE

// Logs what a host cares about here (not the paint traffic), then the default procedure.
KZWord LogProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Each key press overwrites the value, so after a pump it holds what the last press saw. With
    // Shift and then Tab queued, that is the state at Tab.
    if (msg == KZ_WM_KEYDOWN || msg == KZ_WM_SYSKEYDOWN) gShiftSeen = KZHGetKeyState(KZ_VK_SHIFT);
    // Copied while the message is being handled, because lParam is only a pointer to the sender's
    // rectangle and the tests look at it after the call has returned.
    if (msg == KZ_WM_DPICHANGED) gSuggested = *reinterpret_cast<const KZRect*>(lParam);
    // Logged before the default procedure runs, since that may send further messages from inside.
    // The cause thus stands ahead of its consequences: the child's WM_MOUSEACTIVATE comes before
    // the one its default procedure passes to the parent.
    if (msg != KZ_WM_PAINT && msg != 0x0014) gLog.push_back({w, msg, wParam, lParam});
    if (msg == KZ_WM_MOUSEACTIVATE && gMouseActivateAnswer) return gMouseActivateAnswer;
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

// The same procedure in the form PlatWndClass takes, with the platform's calling convention and
// return type. Windows made through KZHCreateWindow use LogProc directly, and both kinds end up in
// the same log.
intptr_t KZ_WINAPI ClassProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return LogProc(w, msg, wParam, lParam);
}

// Logs nothing: for the memory test, whose log must not grow.
KZWord QuietProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // The log's storage belongs to the test and KZHReset does not free it, so a logging procedure
    // would upset the byte count that the memory test compares.
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

// Messages name the other window in lParam (WM_ACTIVATE) or in wParam (the focus messages), which
// differ in signedness. One helper for each lets the expected tables be brace-initialised without
// a narrowing conversion.
intptr_t Ptr(KZWindow w) { return reinterpret_cast<intptr_t>(w); }
uintptr_t Word(KZWindow w) { return reinterpret_cast<uintptr_t>(w); }

bool SameRect(const KZRect& a, const KZRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

KZRect ScreenOf(KZWindow w) {
    KZHWindowInfo info;
    EXPECT_EQ(KZHGetWindowInfo(w, &info), 1);
    return info.screen;
}

// The kit's windows, queue, clock, key state and clipboard are shared by the whole process, so
// each test is bracketed by resets. The helpers make windows whose start-up messages are already
// handled, which leaves the log to show just what the test itself causes.
class HeadlessInput : public ::testing::Test {
protected:
    void SetUp() override {
        KZHReset();
        gLog.clear();
        gShiftSeen = 0;
        gMouseActivateAnswer = 0;
    }
    // Runs even when an ASSERT has left the test early, so windows, a held capture or pressed keys
    // do not carry over into the next test.
    void TearDown() override {
        KZHReset();
        gLog.clear();
    }
    // A host window with its first paint done and an empty log.
    static KZWindow Host(int32_t x = 0, int32_t y = 0, int32_t w = 200, int32_t h = 100) {
        // Creation also activates and focuses the window, so of several hosts the one made last is
        // the active one; tests rely on this for their starting state. The pump must come before
        // the clear, or the first messages from the queue would turn up in the test's own log.
        KZWindow win = KZHCreateWindow(LogProc, x, y, w, h);
        KZHPump();
        gLog.clear();
        return win;
    }
    // A class without CS_HREDRAW and CS_VREDRAW: a resize invalidates only what it uncovers.
    static const KZWChar* PlainClass() {
        static const KZWChar name[] = u"KZHPlainInputClass";
        // Registered on first use and again whenever the kit no longer knows the class, so a test
        // may call this freely, before or after a reset.
        if (!KZHClassRegistrations(name)) {
            PlatWndClass cls{0, ClassProc, nullptr, PlatLoadArrowCursor(), name};
            EXPECT_NE(PlatRegisterClass(&cls), 0);
        }
        return name;
    }
    static KZWindow Child(KZWindow parent, int32_t x, int32_t y, int32_t w, int32_t h) {
        KZWindow c = PlatCreateWindow(0, PlainClass(), u"", 0x40000000u | KZ_WS_VISIBLE, x, y, w,
                                      h, parent, nullptr);
        // This empties the shared log too, not just the child's part. Anything a test wants to
        // check about earlier steps has to be checked before it makes a child.
        KZHPump();
        gLog.clear();
        return c;
    }
    static int Count(KZWindow w, uint32_t msg) { return CountLogged(gLog, w, msg); }
    // Messages of that kind for all windows, in order of arrival. The copies stay valid when the
    // log is cleared or grows afterwards.
    static std::vector<Received> Only(uint32_t msg) {
        std::vector<Received> out;
        for (const Received& r : gLog)
            if (r.msg == msg) out.push_back(r);
        return out;
    }
    // Taking the array by reference lets the compiler deduce its length, so an expected table
    // needs no separate count that could fall out of step with it.
    template <size_t N>
    static void ExpectLog(const Received (&expected)[N]) {
        ExpectLogged(gLog, expected);
    }
};

// ---- resizing ----------------------------------------------------------------------------

TEST_F(HeadlessInput, ResizeChangesTheClientSizeAndSendsSizeAtOnce) {
    // WM_SIZE packs the height into the high word of lParam and the width into the low one: 320 by
    // 240 is 0x0140 and 0x00F0, hence 0x00F00140. The top left corner stays at (30, 40), so the
    // right edge becomes 30 + 320 = 350. Negative sizes count as 0, which gives an empty rectangle
    // and a packed size of 0, while an unchanged size sends nothing.
    const struct {
        const char* what;
        int32_t width, height;
        KZRect screen;  // from (30, 40, 230, 140)
        bool sized;
        uint32_t packed;
    } cases[] = {
        {"grown", 320, 240, {30, 40, 350, 280}, true, 0x00F00140u},
        {"shrunk", 50, 20, {30, 40, 80, 60}, true, 0x00140032u},
        {"the same size", 200, 100, {30, 40, 230, 140}, false, 0},
        {"only the height", 200, 7, {30, 40, 230, 47}, true, 0x000700C8u},
        {"negative is empty", -5, -1, {30, 40, 30, 40}, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZWindow w = Host(30, 40, 200, 100);
        EXPECT_EQ(KZHResizeWindow(w, c.width, c.height), 1);
        EXPECT_TRUE(SameRect(ScreenOf(w), c.screen));
        std::vector<Received> sizes = Only(KZ_WM_SIZE);
        ASSERT_EQ(sizes.size(), c.sized ? 1u : 0u) << "sent during the call, not posted";
        if (c.sized) {
            EXPECT_EQ(sizes[0].wParam, KZ_SIZE_RESTORED);
            EXPECT_EQ(sizes[0].lParam, static_cast<intptr_t>(c.packed));
        }
        KZHDestroyWindow(w);
        gLog.clear();
    }
    EXPECT_EQ(KZHResizeWindow(nullptr, 10, 10), 0);
    KZWindow dead = Host();
    KZHDestroyWindow(dead);
    EXPECT_EQ(KZHResizeWindow(dead, 10, 10), 0);
}

TEST_F(HeadlessInput, ResizeInvalidatesWhatTheClassAsksAndClipsWhatWasPending) {
    // Growing a plain window both ways uncovers a strip on the right from x = 200 and one at the
    // bottom from y = 100; the one rectangle that bounds both is the whole client area. Shrinking
    // to 100 by 50 cuts a pending {60, 20, 180, 90} to {60, 20, 100, 50}, but a pending area
    // starting at x = 150 lies wholly outside, so nothing stays pending.
    const struct {
        const char* what;
        bool redrawClass;     // the kit's class: CS_HREDRAW | CS_VREDRAW
        KZRect pendingBefore; // empty: nothing pending
        int32_t width, height;
        int32_t pending;
        KZRect update;
    } cases[] = {
        {"redraw class grown: all of it", true, {}, 300, 150, 1, {0, 0, 300, 150}},
        {"redraw class shrunk: all of it", true, {}, 50, 50, 1, {0, 0, 50, 50}},
        {"plain class grown wider: the new strip", false, {}, 260, 100, 1, {200, 0, 260, 100}},
        {"plain class grown taller: the new strip", false, {}, 200, 130, 1, {0, 100, 200, 130}},
        {"plain class grown both ways: their bounds", false, {}, 260, 130, 1, {0, 0, 260, 130}},
        {"plain class shrunk: nothing new", false, {}, 100, 50, 0, {0, 0, 0, 0}},
        {"plain class shrunk: what was pending is clipped", false, {60, 20, 180, 90}, 100, 50, 1,
         {60, 20, 100, 50}},
        {"plain class shrunk away from what was pending", false, {150, 60, 180, 90}, 100, 50, 0,
         {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZWindow w = c.redrawClass ? Host(0, 0, 200, 100)
                                   : PlatCreateWindow(0, PlainClass(), u"", KZ_WS_POPUP | KZ_WS_VISIBLE,
                                                      0, 0, 200, 100, nullptr, nullptr);
        KZHPump();
        // The first paint must be out of the way. If it were still pending, its full-window update
        // would hide what the resize adds or clips.
        ASSERT_EQ(KZHGetUpdateRect(w, nullptr), 0);
        if (!PlatIsRectEmpty(&c.pendingBefore)) PlatInvalidateRect(w, &c.pendingBefore, 0);
        KZHResizeWindow(w, c.width, c.height);
        // Left uninitialised on purpose of the check: the rows with nothing pending expect {0, 0,
        // 0, 0}, so KZHGetUpdateRect has to fill the rectangle even when it answers 0.
        KZRect update;
        EXPECT_EQ(KZHGetUpdateRect(w, &update), c.pending);
        EXPECT_TRUE(SameRect(update, c.update))
            << update.left << "," << update.top << "," << update.right << "," << update.bottom;
        // A paint never reaches outside the new client area.
        KZRect everything{-100, -100, 1000, 1000};
        // Invalidating far beyond the window on every side makes the clipping visible: the paint
        // rectangle must come back as exactly the new client area, whatever the resize had left
        // pending.
        PlatInvalidateRect(w, &everything, 0);
        PlatPaint ps;
        ASSERT_NE(PlatBeginPaint(w, &ps), nullptr);
        EXPECT_TRUE(SameRect(ps.paint, KZRect{0, 0, c.width, c.height}));
        PlatEndPaint(w, &ps);
        KZHDestroyWindow(w);
    }
}

TEST_F(HeadlessInput, MouseInputReachesTheClientAreaOrTheCaptureOnly) {
    KZWindow w = Host(100, 100, 200, 100);
    KZWindow other = Host(400, 100, 50, 50);
    // The other window was made last and so holds the activation; w takes it here before the log
    // is cleared, which keeps activation messages out of the cases.
    KZHActivate(w);
    gLog.clear();
    // The packed point is in the receiver's client coordinates, y in the high word, and negative
    // values wrap to 16 bits: x = -10 is 0xFFF6. When another window holds the capture the point
    // is translated: (10, 10) in w is (110, 110) on the screen, which is (-290, 10) in the window
    // at (400, 100), so 0x000AFEDE. The right edge is exclusive: x = 200 in a window 200 wide is
    // already outside.
    const struct {
        const char* what;
        int32_t width, height;  // w resized to this first
        KZWindow capture;
        int32_t x, y;  // client point of w
        KZWindow receiver;
        uint32_t packed;
    } cases[] = {
        {"inside", 200, 100, nullptr, 10, 20, w, 0x0014000Au},
        {"past the right edge", 200, 100, nullptr, 200, 20, nullptr, 0},
        {"left of the client area", 200, 100, nullptr, -1, 20, nullptr, 0},
        {"where the window has grown", 300, 150, nullptr, 250, 120, w, 0x007800FAu},
        {"where it was before it shrank", 100, 50, nullptr, 150, 20, nullptr, 0},
        {"outside, captured by w", 100, 50, w, -10, 70, w, 0x0046FFF6u},
        {"inside w, captured by another", 100, 50, other, 10, 10, other, 0x000AFEDEu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KZHResizeWindow(w, c.width, c.height);
        PlatSetCapture(c.capture);
        // Cleared after the resize and the capture change, because both can put messages of their
        // own into the log.
        gLog.clear();
        KZHMouse(w, KZ_WM_MOUSEMOVE, c.x, c.y);
        KZPoint cursor;
        PlatGetCursorPos(&cursor);
        EXPECT_EQ(cursor.x, 100 + c.x) << "the cursor moves wherever it goes";
        EXPECT_EQ(cursor.y, 100 + c.y);
        KZHPump();
        std::vector<Received> moves = Only(KZ_WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), c.receiver ? 1u : 0u);
        if (c.receiver) {
            EXPECT_EQ(moves[0].window, c.receiver);
            EXPECT_EQ(moves[0].lParam, static_cast<intptr_t>(c.packed));
        }
    }
}

// ---- the host's timers ------------------------------------------------------------------------

TEST_F(HeadlessInput, HostTimersTickOnTheSimulatedClock) {
    KZWindow w = Host();
    EXPECT_EQ(KZHSetTimer(w, 7, 50), 1);
    EXPECT_EQ(KZHTimerPeriod(w, 7), 50);
    // Advancing the clock makes a timer due, and the pump delivers its message. One millisecond
    // short of the period must give nothing, which pins the boundary at exactly 50.
    KZHAdvanceClock(49);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_TIMER), 0);
    KZHAdvanceClock(1);
    KZHPump();
    ASSERT_EQ(Count(w, KZ_WM_TIMER), 1);
    EXPECT_EQ(Only(KZ_WM_TIMER)[0].wParam, 7u);
    // The tick came at 50 and the timer is set again at 80, so it is next due at 130. The check at
    // 110 would see a second tick if the old schedule, due at 100, had survived; the last 20 bring
    // the clock to 130.
    KZHAdvanceClock(30);
    EXPECT_EQ(KZHSetTimer(w, 7, 50), 1) << "set again: re-armed from now";
    KZHAdvanceClock(30);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_TIMER), 1);
    KZHAdvanceClock(20);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_TIMER), 2);
    EXPECT_EQ(KZHKillTimer(w, 7), 1);
    EXPECT_EQ(KZHKillTimer(w, 7), 0);
    KZHAdvanceClock(500);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_TIMER), 2);
    EXPECT_EQ(KZHSetTimer(nullptr, 1, 10), 0) << "a host timer needs a window";
    EXPECT_EQ(KZHKillTimer(nullptr, 1), 0);
    KZHDestroyWindow(w);
    EXPECT_EQ(KZHSetTimer(w, 1, 10), 0);
}

// ---- activation and focus ------------------------------------------------------------------

TEST_F(HeadlessInput, CreationActivatesAndFocusesTheNewWindow) {
    // Made without the Host helper, which would have thrown away the very messages checked here.
    // The application message comes first because no window was active before, and the zero in
    // WM_SETFOCUS says that no window lost the focus.
    KZWindow a = KZHCreateWindow(LogProc, 0, 0, 10, 10);
    const Received first[] = {
        {a, KZ_WM_CREATE, 0, 0},
        {a, KZ_WM_ACTIVATEAPP, 1, 0},
        {a, KZ_WM_ACTIVATE, KZ_WA_ACTIVE, 0},
        {a, KZ_WM_SETFOCUS, 0, 0},
    };
    ExpectLog(first);
    EXPECT_EQ(KZHGetActiveWindow(), a);
    EXPECT_EQ(KZHGetFocus(), a);
}

TEST_F(HeadlessInput, APressActivatesItsTopLevelWindowBeforeItArrives) {
    KZWindow a = Host(0, 0, 100, 100);
    KZWindow child = Child(a, 10, 10, 30, 30);
    KZWindow b = Host(200, 0, 100, 100);
    ASSERT_EQ(KZHGetActiveWindow(), b);
    KZHMouse(child, KZ_WM_LBUTTONDOWN, 5, 5);
    // The child is asked first; its default procedure asks its parent; then the activation.
    const intptr_t where = (KZ_WM_LBUTTONDOWN << 16) | 1;  // HTCLIENT
    const Received clicked[] = {
        {child, KZ_WM_MOUSEACTIVATE, Word(a), where},
        {a, KZ_WM_MOUSEACTIVATE, Word(a), where},
        {b, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, Ptr(a)},
        {a, KZ_WM_ACTIVATE, KZ_WA_CLICKACTIVE, Ptr(b)},
        {b, KZ_WM_KILLFOCUS, Word(a), 0},
        {a, KZ_WM_SETFOCUS, Word(b), 0},
    };
    // Compared before the pump: the whole activation happens inside KZHMouse, while the button
    // message is still waiting in the queue.
    ExpectLog(clicked);
    gLog.clear();
    KZHPump();
    ASSERT_EQ(Count(child, KZ_WM_LBUTTONDOWN), 1) << "the press itself comes from the queue";
    // A press on the active window, a move and a release activate nothing.
    const uint32_t quiet[] = {KZ_WM_LBUTTONUP, KZ_WM_MOUSEMOVE, KZ_WM_RBUTTONDOWN, KZ_WM_RBUTTONUP};
    for (uint32_t msg : quiet) KZHMouse(a, msg, 50, 50);
    KZHMouse(b, KZ_WM_MOUSEMOVE, 50, 50);
    KZHMouse(b, KZ_WM_LBUTTONUP, 50, 50);
    EXPECT_TRUE(Only(KZ_WM_ACTIVATE).empty());
    // A double click activates as a press does.
    KZHMouse(b, KZ_WM_LBUTTONDBLCLK, 50, 50);
    EXPECT_EQ(KZHGetActiveWindow(), b);
    // Nor does a press that reaches no window, or one on a window that takes no activation.
    gLog.clear();
    KZHMouse(a, KZ_WM_LBUTTONDOWN, 500, 500);
    KZWindow noActivate = PlatCreateWindow(0x08000000u, PlainClass(), u"", KZ_WS_POPUP | KZ_WS_VISIBLE,
                                           0, 300, 50, 50, nullptr, nullptr);
    KZHMouse(noActivate, KZ_WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(Only(KZ_WM_ACTIVATE).empty());
    EXPECT_EQ(KZHGetActiveWindow(), b);
    // Refusing activation does not cost the window its input, so the press is still delivered.
    KZHPump();
    EXPECT_EQ(Count(noActivate, KZ_WM_LBUTTONDOWN), 1);
    // With the capture held, a press goes to the capture window and activates nothing.
    PlatSetCapture(b);
    gLog.clear();
    // The window a is inactive at this point, so without the capture this same press would
    // activate it.
    KZHMouse(a, KZ_WM_LBUTTONDOWN, 50, 50);
    EXPECT_TRUE(Only(KZ_WM_ACTIVATE).empty());
    PlatReleaseCapture();
}

TEST_F(HeadlessInput, TheClickedWindowMayDeclineTheActivationOrEatThePress) {
    // Two independent decisions are packed into one answer, whether the window is activated and
    // whether the press is delivered, and the four rows cover each combination.
    const struct {
        const char* what;
        intptr_t answer;
        bool activated, delivered;
    } cases[] = {
        {"activate", KZ_MA_ACTIVATE, true, true},
        {"activate and eat", KZ_MA_ACTIVATEANDEAT, true, false},
        {"no activation", KZ_MA_NOACTIVATE, false, true},
        {"no activation, eaten", KZ_MA_NOACTIVATEANDEAT, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made afresh for each row so that b, created last, is active before the press. Activation
        // of a is then a real change, and a refusal leaves b active.
        KZWindow a = Host(0, 0, 100, 100);
        KZWindow b = Host(200, 0, 100, 100);
        gMouseActivateAnswer = c.answer;
        KZHMouse(a, KZ_WM_LBUTTONDOWN, 5, 5);
        KZHPump();
        gMouseActivateAnswer = 0;
        EXPECT_EQ(Count(a, KZ_WM_MOUSEACTIVATE), 1);
        EXPECT_EQ(KZHGetActiveWindow(), c.activated ? a : b);
        EXPECT_EQ(Count(a, KZ_WM_LBUTTONDOWN), c.delivered ? 1 : 0);
        KZHDestroyWindow(a);
        KZHDestroyWindow(b);
        gLog.clear();
    }
}

TEST_F(HeadlessInput, ActivateMovesActivationAndAnotherApplicationTakesItAll) {
    KZWindow a = Host(0, 0, 100, 100);
    KZWindow b = Host(200, 0, 100, 100);
    EXPECT_EQ(KZHActivate(nullptr), 1) << "another application takes over";
    // The window losing activation hears it first, then each top-level window hears that the
    // application is no longer active, and the focus goes last. The zeros stand for the other
    // application, whose windows have no handle here.
    const Received away[] = {
        {b, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, 0},
        {b, KZ_WM_ACTIVATEAPP, 0, 0},
        {a, KZ_WM_ACTIVATEAPP, 0, 0},
        {b, KZ_WM_KILLFOCUS, 0, 0},
    };
    ExpectLog(away);
    EXPECT_EQ(KZHGetActiveWindow(), nullptr);
    EXPECT_EQ(KZHGetFocus(), nullptr);
    gLog.clear();
    EXPECT_EQ(KZHActivate(nullptr), 1);
    EXPECT_TRUE(gLog.empty()) << "nothing was active";
    KZWindow child = Child(a, 0, 0, 10, 10);
    EXPECT_EQ(KZHActivate(child), 1) << "a child window stands for its top-level window";
    // The application message again goes to both top-level windows, b before a, although a is the
    // one being activated. The child gets none of these, and the focus lands on a itself, not on
    // the child that was named.
    const Received back[] = {
        {b, KZ_WM_ACTIVATEAPP, 1, 0},
        {a, KZ_WM_ACTIVATEAPP, 1, 0},
        {a, KZ_WM_ACTIVATE, KZ_WA_ACTIVE, 0},
        {a, KZ_WM_SETFOCUS, 0, 0},
    };
    ExpectLog(back);
    gLog.clear();
    EXPECT_EQ(KZHActivate(a), 1);
    EXPECT_TRUE(gLog.empty()) << "active already";
    // Created without KZ_WS_VISIBLE. A window that is not shown cannot be activated, and the
    // refusal leaves the current activation alone.
    KZWindow hidden = PlatCreateWindow(0, PlainClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, nullptr, nullptr);
    EXPECT_EQ(KZHActivate(hidden), 0);
    KZHDestroyWindow(hidden);
    EXPECT_EQ(KZHActivate(hidden), 0);
    EXPECT_EQ(KZHGetActiveWindow(), a);
}

TEST_F(HeadlessInput, FocusMovesWithItsMessagesAndFollowsDestruction) {
    KZWindow a = Host(0, 0, 100, 100);
    KZWindow child = Child(a, 0, 0, 10, 10);
    KZWindow b = Host(200, 0, 100, 100);
    ASSERT_EQ(KZHGetFocus(), b);
    // Into a child window of the inactive window: activation first, then the focus goes
    // straight from b to the child.
    EXPECT_EQ(KZHSetFocus(child), b);
    const Received into[] = {
        {b, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, Ptr(a)},
        {a, KZ_WM_ACTIVATE, KZ_WA_ACTIVE, Ptr(b)},
        {b, KZ_WM_KILLFOCUS, Word(child), 0},
        {child, KZ_WM_SETFOCUS, Word(b), 0},
    };
    ExpectLog(into);
    EXPECT_EQ(KZHGetFocus(), child);
    gLog.clear();
    EXPECT_EQ(KZHSetFocus(child), child);
    EXPECT_TRUE(gLog.empty()) << "the focus is there already";
    // Activation leaves a focus inside the window where it is.
    KZHActivate(b);
    KZHActivate(a);
    EXPECT_EQ(KZHGetFocus(), a) << "b took it; coming back, the window itself gets it";
    KZHSetFocus(child);
    gLog.clear();
    // A destroyed focus window hands the focus to its parent.
    KZHDestroyWindow(child);
    // The focus moves before WM_DESTROY is sent, so the child is still a live window when its
    // parent is told where the focus came from.
    const Received gone[] = {
        {child, KZ_WM_KILLFOCUS, Word(a), 0},
        {a, KZ_WM_SETFOCUS, Word(child), 0},
        {child, KZ_WM_DESTROY, 0, 0},
    };
    ExpectLog(gone);
    gLog.clear();
    EXPECT_EQ(KZHSetFocus(nullptr), a);
    const Received none[] = {{a, KZ_WM_KILLFOCUS, 0, 0}};
    ExpectLog(none);
    EXPECT_EQ(KZHGetFocus(), nullptr);
    EXPECT_EQ(KZHGetActiveWindow(), a) << "the window stays active without the focus";
    EXPECT_EQ(KZHSetFocus(child), nullptr) << "a dead window takes no focus";
    EXPECT_EQ(KZHGetFocus(), nullptr);
}

// ---- keys and characters ---------------------------------------------------------------------

TEST_F(HeadlessInput, KeysGoToTheFocusWithTheLParamThePlatformPacks) {
    KZWindow w = Host();
    // From the low end, lParam holds the repeat count, the scan code from bit 16, the extended
    // flag in bit 24, Alt held in bit 29, the previous state in bit 30 and the release in bit 31.
    // Releasing Left is thus 0xC0000000 + 0x01000000 + 0x004B0000 + 1 = 0xC14B0001. The rows
    // depend on their order, since the key state carries over from one to the next.
    const struct {
        uint32_t msg, vk;
        uint32_t lParam;
    } cases[] = {
        {KZ_WM_KEYDOWN, KZ_VK_A, 0x001E0001u},
        {KZ_WM_KEYDOWN, KZ_VK_A, 0x401E0001u},  // held: the previous state is down
        {KZ_WM_KEYUP, KZ_VK_A, 0xC01E0001u},
        {KZ_WM_KEYDOWN, KZ_VK_RETURN, 0x001C0001u},
        {KZ_WM_KEYUP, KZ_VK_RETURN, 0xC01C0001u},
        {KZ_WM_KEYDOWN, KZ_VK_LEFT, 0x014B0001u},  // an extended key
        {KZ_WM_KEYUP, KZ_VK_LEFT, 0xC14B0001u},
        {KZ_WM_KEYDOWN, KZ_VK_DELETE, 0x01530001u},
        {KZ_WM_KEYUP, KZ_VK_DELETE, 0xC1530001u},
        {KZ_WM_KEYDOWN, KZ_VK_F5, 0x003F0001u},
        {KZ_WM_KEYUP, KZ_VK_F5, 0xC03F0001u},
        {KZ_WM_SYSKEYDOWN, KZ_VK_MENU, 0x20380001u},  // Alt: the context code
        {KZ_WM_SYSKEYDOWN, KZ_VK_O, 0x20180001u},
        {KZ_WM_SYSKEYUP, KZ_VK_O, 0xE0180001u},
        {KZ_WM_SYSKEYUP, KZ_VK_MENU, 0xE0380001u},
        {KZ_WM_KEYDOWN, KZ_VK_0, 0x000B0001u},
        {KZ_WM_KEYUP, KZ_VK_0, 0xC00B0001u},
    };
    for (const auto& c : cases) {
        gLog.clear();
        KZHKey(c.msg, c.vk);
        // Exactly one message per call, and one in the log after the pump: a key press brings no
        // character message with it. Text has to be sent with KZHChar or KZHType.
        EXPECT_EQ(KZHPending(), 1);
        KZHPump();
        ASSERT_EQ(gLog.size(), 1u) << c.vk;
        EXPECT_EQ(gLog[0].window, w);
        EXPECT_EQ(gLog[0].msg, c.msg);
        EXPECT_EQ(gLog[0].wParam, c.vk);
        EXPECT_EQ(static_cast<uint32_t>(gLog[0].lParam), c.lParam) << std::hex << c.vk;
    }
    // Not a key message, or no key: nothing.
    KZHKey(KZ_WM_CHAR, KZ_VK_A);
    KZHKey(KZ_WM_KEYDOWN, 0);
    KZHKey(KZ_WM_KEYDOWN, 0x1FF);
    EXPECT_EQ(KZHPending(), 0);
}

TEST_F(HeadlessInput, WithoutFocusKeysGoToTheActiveWindowAsSystemKeys) {
    KZWindow w = Host();
    // Taking the focus away leaves w active, and that difference is what turns ordinary keys and
    // characters into their system forms.
    KZHSetFocus(nullptr);
    gLog.clear();
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_B);
    KZHKey(KZ_WM_KEYUP, KZ_VK_B);
    KZHChar('b');
    KZHPump();
    ASSERT_EQ(gLog.size(), 3u);
    EXPECT_EQ(gLog[0].msg, KZ_WM_SYSKEYDOWN);
    EXPECT_EQ(gLog[1].msg, KZ_WM_SYSKEYUP);
    EXPECT_EQ(gLog[2].msg, KZ_WM_SYSCHAR);
    for (const Received& r : gLog) EXPECT_EQ(r.window, w);
    // With nothing active, nobody hears the keyboard.
    KZHActivate(nullptr);
    gLog.clear();
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_B);
    KZHChar('b');
    EXPECT_EQ(KZHPending(), 0);
}

TEST_F(HeadlessInput, KeyStateFollowsTheQueueAsGetKeyStateDoes) {
    Host();
    // Shift+Tab typed before anything is dispatched: Tab is handled with Shift still down.
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_SHIFT);
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_TAB);
    KZHKey(KZ_WM_KEYUP, KZ_VK_TAB);
    KZHKey(KZ_WM_KEYUP, KZ_VK_SHIFT);
    EXPECT_EQ(KZHGetKeyState(KZ_VK_SHIFT) & 0x8000, 0) << "nothing retrieved yet";
    gShiftSeen = 0;
    KZHPump();
    // The down flag is the top bit of a signed 16-bit value, so a held key reads as negative.
    EXPECT_LT(gShiftSeen, 0) << "Shift was down when Tab was handled";
    EXPECT_EQ(KZHGetKeyState(KZ_VK_SHIFT) & 0x8000, 0) << "and up after its release";
    // The low bit toggles with every press.
    EXPECT_EQ(KZHGetKeyState(KZ_VK_SHIFT), 1);
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_SHIFT);
    KZHPump();
    // The second press flips the toggle bit from 1 back to 0 while the key is down, which leaves
    // 0xFF80 rather than 0xFF81.
    EXPECT_EQ(static_cast<uint16_t>(KZHGetKeyState(KZ_VK_SHIFT)), 0xFF80u);
    // Mouse input carries the modifiers held down as it is made.
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_CONTROL);
    KZWindow w = KZHGetFocus();
    gLog.clear();
    KZHMouse(w, KZ_WM_LBUTTONDOWN, 5, 5);
    KZHMouse(w, KZ_WM_LBUTTONUP, 5, 5);
    KZHPump();
    std::vector<Received> down = Only(KZ_WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].wParam, KZ_MK_LBUTTON | KZ_MK_SHIFT | KZ_MK_CONTROL);
    // Messages the host posts itself change no key state, as on the platform.
    KZHPost(w, KZ_WM_KEYDOWN, KZ_VK_E, 0);
    KZHPump();
    EXPECT_EQ(KZHGetKeyState(KZ_VK_E), 0);
    KZHReset();
    EXPECT_EQ(KZHGetKeyState(KZ_VK_SHIFT), 0) << "a reset lets every key go";
    EXPECT_EQ(KZHGetKeyState(0x1234), 0);
}

TEST_F(HeadlessInput, CharactersArriveAsUtf16Units) {
    KZWindow w = Host();
    // U+1F600 minus 0x10000 is 0xF600; its upper bits, 0x3D, give 0xD83D and its low ten, 0x200,
    // give 0xDE00. Ill-formed input is replaced byte by byte, so a sequence cut after two bytes
    // yields two 0xFFFD. The literal after \xFF is split because the b would otherwise be read as
    // another hex digit.
    const struct {
        const char* what;
        const char* typed;
        std::vector<uint32_t> units;
    } cases[] = {
        {"ascii", "ok", {'o', 'k'}},
        {"Latin and a euro sign", "\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC}},
        {"beyond the basic plane: a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"an ill-formed byte", "a\xFF" "b", {'a', 0xFFFD, 'b'}},
        {"a sequence cut short", "\xE2\x82", {0xFFFD, 0xFFFD}},
        {"enter is a carriage return as typed", "\r", {'\r'}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLog.clear();
        KZHType(c.typed);
        KZHPump();
        ASSERT_EQ(gLog.size(), c.units.size());
        for (size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(gLog[i].window, w);
            EXPECT_EQ(gLog[i].msg, KZ_WM_CHAR);
            EXPECT_EQ(gLog[i].wParam, c.units[i]) << i;
            EXPECT_EQ(gLog[i].lParam, 1) << "a repeat count of 1";
        }
    }
    gLog.clear();
    KZHType(nullptr);
    KZHChar(0x110000);
    EXPECT_EQ(KZHPending(), 0) << "no such character";
    KZHChar(0x10FFFF);
    EXPECT_EQ(KZHPending(), 2);
}

// ---- the clipboard ------------------------------------------------------------------------------

TEST_F(HeadlessInput, ClipboardKeepsOneTextUntilReplacedOrReset) {
    KZWChar out[8];
    // -1 means there is no text, which is distinct from 0 for an empty one. The buffer is
    // terminated even then, so a caller may read it without checking the answer.
    EXPECT_EQ(KZHGetClipboardText(out, 8), -1) << "empty";
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(KZHSetClipboardText(u"caf\u00e9 \U0001F600"), 1);
    // Counted in UTF-16 units without the terminator: four letters, a space and a surrogate pair
    // make 7. A buffer of 8 therefore just fits, and one of 4 gets three units and the terminator.
    EXPECT_EQ(KZHGetClipboardText(nullptr, 0), 7) << "the length alone";
    EXPECT_EQ(KZHGetClipboardText(out, 8), 7);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"caf\u00e9 \U0001F600");
    KZWChar small[4];
    EXPECT_EQ(KZHGetClipboardText(small, 4), 7) << "the whole length, the start copied";
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(small)), u"caf");
    EXPECT_EQ(KZHSetClipboardText(u""), 1);
    EXPECT_EQ(KZHGetClipboardText(out, 8), 0) << "an empty text is a text";
    EXPECT_EQ(KZHSetClipboardText(nullptr), 1);
    EXPECT_EQ(KZHGetClipboardText(out, 8), -1);
    KZHSetClipboardText(u"x");
    KZHReset();
    EXPECT_EQ(KZHGetClipboardText(out, 8), -1);
}

// ---- leave tracking ------------------------------------------------------------------------------

TEST_F(HeadlessInput, TrackedWindowHearsOnceWhenTheCursorLeaves) {
    KZWindow w = Host(100, 100, 200, 100);
    KZWindow other = Host(400, 100, 50, 50);
    KZHMouse(w, KZ_WM_MOUSEMOVE, 10, 10);
    KZHPump();
    gLog.clear();
    EXPECT_EQ(KZHTrackMouseLeave(w), 1);
    KZHMouse(w, KZ_WM_MOUSEMOVE, 150, 90);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_MOUSELEAVE), 0) << "still inside";
    gLog.clear();
    // Two moves outside but one message expected: tracking ends with the first leave and has to be
    // asked for again.
    KZHMouse(other, KZ_WM_MOUSEMOVE, 5, 5);
    KZHMouse(other, KZ_WM_MOUSEMOVE, 6, 6);
    KZHPump();
    ASSERT_EQ(Count(w, KZ_WM_MOUSELEAVE), 1);
    EXPECT_EQ(gLog[0].msg, KZ_WM_MOUSELEAVE) << "before the move that left";
    // Asked while the cursor is elsewhere, the message comes at once.
    gLog.clear();
    EXPECT_EQ(KZHTrackMouseLeave(w), 1);
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_MOUSELEAVE), 1);
    // A window that shrinks away from the cursor, and a cursor set elsewhere.
    KZHMouse(w, KZ_WM_MOUSEMOVE, 150, 50);
    KZHTrackMouseLeave(w);
    KZHResizeWindow(w, 100, 100);
    KZHMouse(w, KZ_WM_MOUSEMOVE, 50, 50);
    KZHTrackMouseLeave(w);
    KZHSetCursor(0, 0);
    // Both leave messages are still in the queue here, so clearing the log loses neither and the
    // pump delivers the two together.
    gLog.clear();
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_MOUSELEAVE), 2);
    // A tracked window that goes away hears nothing, and nothing is left for it.
    KZHMouse(w, KZ_WM_MOUSEMOVE, 50, 50);
    KZHTrackMouseLeave(w);
    KZHDestroyWindow(w);
    KZHSetCursor(0, 0);
    EXPECT_EQ(KZHPending(), 0);
    EXPECT_EQ(KZHTrackMouseLeave(w), 0);
}

TEST_F(HeadlessInput, WheelGoesToTheWindowUnderTheCursor) {
    KZWindow w = Host(100, 100, 200, 100);
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_CONTROL);
    KZHPump();
    gLog.clear();
    KZHWheel(w, 10, 20, -KZ_WHEEL_DELTA);
    KZHWheel(w, 300, 20, KZ_WHEEL_DELTA);  // outside: nobody
    KZHPump();
    std::vector<Received> wheel = Only(KZ_WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    // The high word is the signed turn, and -120 in 16 bits is 0xFF88; the low word holds the
    // modifiers. Unlike the mouse moves, the wheel reports the screen point: (10, 20) in a window
    // at (100, 100) is (110, 120).
    EXPECT_EQ(wheel[0].wParam, (0xFF88u << 16) | KZ_MK_CONTROL);
    EXPECT_EQ(wheel[0].lParam, static_cast<intptr_t>((120u << 16) | 110u)) << "screen coordinates";
}

// ---- DPI ---------------------------------------------------------------------------------------

TEST_F(HeadlessInput, WindowsHaveADpiThatChangesAsTheSystemTellsIt) {
    KZWindow w = Host(10, 20, 200, 100);
    EXPECT_EQ(KZHGetWindowDpi(w), 96u);
    KZHSetSystemDpi(144);
    KZWindow later = Host(0, 0, 40, 40);
    KZWindow child = Child(later, 0, 0, 5, 5);
    EXPECT_EQ(KZHGetWindowDpi(later), 144u);
    EXPECT_EQ(KZHGetWindowDpi(child), 144u) << "a child window has its parent's";
    EXPECT_EQ(KZHGetWindowDpi(w), 96u) << "made before";
    // Each suggestion scales the current size by new over old DPI and keeps the top left corner.
    // From 144 to 192, 300 by 150 becomes 400 by 200, so the right edge is 10 + 400 = 410. The
    // last row returns to 200 by 100 exactly.
    const struct {
        uint32_t dpi;
        KZRect suggested;
    } cases[] = {
        {144, {10, 20, 310, 170}}, {192, {10, 20, 410, 220}}, {120, {10, 20, 260, 145}}, {96, {10, 20, 210, 120}},
    };
    for (const auto& c : cases) {
        gLog.clear();
        EXPECT_EQ(KZHSetWindowDpi(w, c.dpi), 1);
        std::vector<Received> changed = Only(KZ_WM_DPICHANGED);
        ASSERT_EQ(changed.size(), 1u) << c.dpi;
        EXPECT_EQ(changed[0].wParam, c.dpi | (c.dpi << 16));
        EXPECT_TRUE(SameRect(gSuggested, c.suggested))
            << c.dpi << ": " << gSuggested.right << "," << gSuggested.bottom;
        EXPECT_EQ(KZHGetWindowDpi(w), c.dpi);
        // The system suggests; the window's size is the host's to change.
        KZHResizeWindow(w, gSuggested.right - gSuggested.left, gSuggested.bottom - gSuggested.top);
    }
    gLog.clear();
    EXPECT_EQ(KZHSetWindowDpi(w, 96), 1);
    EXPECT_TRUE(Only(KZ_WM_DPICHANGED).empty()) << "unchanged";
    EXPECT_EQ(KZHSetWindowDpi(child, 120), 1) << "a child window stands for its top-level one";
    EXPECT_EQ(KZHGetWindowDpi(later), 120u);
    EXPECT_EQ(KZHGetWindowDpi(child), 120u);
    EXPECT_EQ(Count(later, KZ_WM_DPICHANGED), 1);
    EXPECT_EQ(Count(child, KZ_WM_DPICHANGED), 0);
    // The DPI is repeated in both 16-bit halves of wParam, so 0x10000 would not fit, and zero is
    // refused too.
    EXPECT_EQ(KZHSetWindowDpi(w, 0), 0);
    EXPECT_EQ(KZHSetWindowDpi(w, 0x10000), 0);
    EXPECT_EQ(KZHSetWindowDpi(nullptr, 96), 0);
    EXPECT_EQ(KZHGetWindowDpi(nullptr), 0u);
    KZHReset();
    EXPECT_EQ(KZHGetWindowDpi(Host()), 96u) << "a reset brings the system DPI back to 96";
}

// ---- the kit's own memory -----------------------------------------------------------------------

size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer its own allocator serves the program, so the C library's figures
    // would not show the kit's allocations. Either count covers the whole process, not the kit
    // alone.
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(HeadlessInput, ResetGivesBackEveryByteTheKitHeld) {
    // Taken after the fixture's reset. From here to the second reading the test itself must keep
    // no heap memory, which is why the window handles live in a plain array and not in a vector.
    const size_t before = AllocatedBytes();
    // Every table of the kit grown well past its first storage, a class registered.
    static const KZWChar name[] = u"KZHMemoryClass";
    PlatWndClass cls{0, ClassProc, nullptr, nullptr, name};
    PlatRegisterClass(&cls);
    KZWindow windows[40];
    for (int i = 0; i < 40; ++i) {
        windows[i] = KZHCreateWindow(QuietProc, i * 10, 0, 10, 10);
        KZHSetTimer(windows[i], 1, 10);
        KZHPost(windows[i], KZ_WM_USER, 0, 0);
    }
    KZHMouse(windows[39], KZ_WM_MOUSEMOVE, 1, 1);
    KZHTrackMouseLeave(windows[39]);
    // Nothing is pumped in this test, so the key, the text, the posted messages and the timers are
    // all still outstanding when the reset has to release them.
    KZHKey(KZ_WM_KEYDOWN, KZ_VK_A);
    KZHType("a long enough text to type into the queue");
    KZHSetClipboardText(u"a clipboard text that is kept by the kit");
    KZRegion a = PlatCreateRectRgn(0, 0, 10, 10), b = PlatCreateRectRgn(5, 5, 20, 20);
    PlatCombineRgn(a, a, b, KZ_RGN_OR);
    // Regions belong to whoever creates them and are deleted here by hand. Combining into a reuses
    // that handle, so there are two to delete and not three.
    PlatDeleteRegion(a);
    PlatDeleteRegion(b);
    KZHReset();
    // Exact equality, so storage kept for reuse would fail the test just as a lost block would.
    EXPECT_EQ(AllocatedBytes(), before);
}

}  // namespace
