// The headless window system through its host kit and the platform seam: classes and
// windows, the queue and its filters, invalidation and painting, timers on the virtual
// clock, capture, the cursor, reset and allocation controls.
#include <gtest/gtest.h>

#include <vector>

#include "kzui/headless.h"
#include "platform/platform.h"
#include "support/message_log.h"

namespace {

using Received = LoggedMessage;

// Shared by the procedures below. Tests clear it just before the step they check, so that the
// creation, activation and paint messages of their setup don't count.
MessageLog gLog;
intptr_t gCreateAnswer = 0;     // what RecordingProc answers to WM_CREATE

bool SameRect(const KZRect& a, const KZRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Logs every message, then behaves as the default procedure (which validates on WM_PAINT).
KZWord RecordingProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Logged before it is handled, so a message that the default procedure sets off in turn stands
    // after its cause: WM_PAINT comes before the WM_ERASEBKGND it leads to.
    gLog.push_back({w, msg, wParam, lParam});
    // WM_CREATE doesn't reach the default procedure. An answer of 0 lets creation go on, while -1
    // makes it fail.
    if (msg == KZ_WM_CREATE) return gCreateAnswer;
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

// Logs every message and never validates.
KZWord NeverPaintsProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Answering WM_PAINT without PlatBeginPaint leaves the update rectangle pending, so the window
    // is due for painting again on the next pump.
    gLog.push_back({w, msg, wParam, lParam});
    return 0;
}

// PlatWndClass takes a procedure with the KZ_WINAPI calling convention, KZHCreateWindow a plain
// one. Forwarding makes both kinds of window log and answer alike.
intptr_t KZ_WINAPI ClassProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return RecordingProc(w, msg, wParam, lParam);
}

class HeadlessKit : public ::testing::Test {
protected:
    // The order matters: the reset may still send messages to windows left over, so the log is
    // cleared after it. gCreateAnswer goes back to 0 because one test leaves it at -1, which would
    // refuse the windows of the next.
    void SetUp() override {
        KZHReset();
        KZHPump();
        gLog.clear();
        gCreateAnswer = 0;
    }
    // Reset comes first, because destroying the remaining windows logs their WM_DESTROY.
    void TearDown() override {
        KZHReset();
        gLog.clear();
    }
    // Creates a visible window and pumps until its first paint is done, so it starts with nothing
    // invalid. The pump serves the whole queue, not just this window: messages posted before a
    // call to Host are delivered by it, so post after the last one.
    static KZWindow Host(int32_t x = 0, int32_t y = 0, int32_t w = 200, int32_t h = 100) {
        KZWindow win = KZHCreateWindow(RecordingProc, x, y, w, h);
        KZHPump();  // the first paint of a newly shown window
        return win;
    }
    // Registers (once per process) and answers a class using ClassProc.
    static const KZWChar* TestClass() {
        static const KZWChar name[] = u"KZHTestClass";
        // Classes outlive KZHReset, and registering a name twice answers 0. Without this check the
        // expectation below would fail in the second test that uses the class.
        if (!KZHClassRegistrations(name)) {
            PlatWndClass cls{KZ_CS_HREDRAW | KZ_CS_VREDRAW, ClassProc, nullptr,
                             PlatLoadArrowCursor(), name};
            EXPECT_NE(PlatRegisterClass(&cls), 0);
        }
        return name;
    }
    // The message numbers one window received, in order, for checks where other windows log in
    // between.
    static std::vector<uint32_t> MessagesOf(KZWindow w) {
        std::vector<uint32_t> out;
        for (const Received& r : gLog)
            if (r.window == w) out.push_back(r.msg);
        return out;
    }
    static int Count(KZWindow w, uint32_t msg) { return CountLogged(gLog, w, msg); }
    // Taking the array by reference keeps its length N, which a pointer parameter would lose.
    template <size_t N>
    static void ExpectLog(const Received (&expected)[N]) {
        ExpectLogged(gLog, expected);
    }
};

// ---- classes and windows ------------------------------------------------------------------

TEST_F(HeadlessKit, ClassNamesRegisterOnceWhateverTheirCase) {
    const KZWChar name[] = u"KZHOnceClass";
    const KZWChar upper[] = u"KZHONCECLASS";
    PlatWndClass cls{0, ClassProc, nullptr, nullptr, name};
    // Holds only while no other test registers this name, since a registration lasts as long as
    // the process.
    EXPECT_EQ(KZHClassRegistrations(name), 0);
    EXPECT_NE(PlatRegisterClass(&cls), 0);
    EXPECT_EQ(PlatRegisterClass(&cls), 0);
    cls.className = upper;
    // The same letters in another case count as the same class. The refused attempts leave the
    // count at 1.
    EXPECT_EQ(PlatRegisterClass(&cls), 0);
    EXPECT_EQ(KZHClassRegistrations(name), 1);
    KZHReset();  // a process keeps its classes
    EXPECT_EQ(KZHClassRegistrations(name), 1);
    // A class needs both a procedure and a name that isn't empty; either one missing refuses it.
    PlatWndClass noProc{0, nullptr, nullptr, nullptr, u"KZHNoProc"};
    EXPECT_EQ(PlatRegisterClass(&noProc), 0);
    PlatWndClass noName{0, ClassProc, nullptr, nullptr, u""};
    EXPECT_EQ(PlatRegisterClass(&noName), 0);
}

TEST_F(HeadlessKit, CreationSendsCreateFirstAndRecordsTheWindow) {
    KZWindow owner = Host(200, 100);
    // Drops the owner's own creation and paint messages, so that gLog[0] can only come from the
    // window made next.
    gLog.clear();
    KZWindow w = PlatCreateWindow(KZ_WS_EX_TOPMOST, TestClass(), u"", 0x90000008u, 210, 120, 50,
                                  40, owner, nullptr);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(gLog.empty());
    EXPECT_EQ(gLog[0].window, w);
    EXPECT_EQ(gLog[0].msg, KZ_WM_CREATE);
    KZHWindowInfo info;
    ASSERT_EQ(KZHGetWindowInfo(w, &info), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.className)), u"KZHTestClass");
    EXPECT_EQ(info.style, 0x90000008u);
    EXPECT_EQ(info.exStyle, KZ_WS_EX_TOPMOST);
    // An owned window is placed in screen coordinates, not relative to its owner at 200, 100.
    // Right and bottom are position plus size: 210 + 50 = 260 and 120 + 40 = 160.
    EXPECT_TRUE(SameRect(info.screen, KZRect{210, 120, 260, 160}));
    // The client area starts at the window's own corner, so no frame is taken off.
    EXPECT_EQ(info.clientOrigin.x, 210);
    EXPECT_EQ(info.clientOrigin.y, 120);
    EXPECT_EQ(info.parent, owner);
    EXPECT_EQ(KZHWindowCount(), 2);
    // Windows are listed in creation order, and an index outside the list answers null on either
    // side.
    EXPECT_EQ(KZHWindowAt(0), owner);
    EXPECT_EQ(KZHWindowAt(1), w);
    EXPECT_EQ(KZHWindowAt(2), nullptr);
    EXPECT_EQ(KZHWindowAt(-1), nullptr);
}

TEST_F(HeadlessKit, ChildWindowsArePlacedInTheirParentsClientArea) {
    KZWindow parent = Host(100, 50);
    // Unlike an owned window, a child takes its position from the parent's client origin: 100 + 10
    // = 110 and 50 + 20 = 70, then 30 more each way gives 140 and 100.
    KZWindow child = PlatCreateWindow(0, TestClass(), u"", 0x40000000u | KZ_WS_VISIBLE, 10, 20,
                                      30, 30, parent, nullptr);
    ASSERT_NE(child, nullptr);
    KZHWindowInfo info;
    ASSERT_EQ(KZHGetWindowInfo(child, &info), 1);
    EXPECT_TRUE(SameRect(info.screen, KZRect{110, 70, 140, 100}));
    EXPECT_EQ(info.parent, parent);
    // A child needs a parent.
    EXPECT_EQ(PlatCreateWindow(0, TestClass(), u"", 0x40000000u, 0, 0, 5, 5, nullptr, nullptr),
              nullptr);
}

TEST_F(HeadlessKit, CreationFailsForUnknownClassDeadParentOrRefusedCreate) {
    EXPECT_EQ(PlatCreateWindow(0, u"KZHNoSuchClass", u"", KZ_WS_POPUP, 0, 0, 5, 5, nullptr,
                               nullptr),
              nullptr);
    EXPECT_EQ(PlatCreateWindow(0, nullptr, u"", KZ_WS_POPUP, 0, 0, 5, 5, nullptr, nullptr),
              nullptr);
    // The handle was valid once, so this shows that the owner is checked for being alive and not
    // merely for being non-null.
    KZWindow dead = Host();
    KZHDestroyWindow(dead);
    EXPECT_EQ(PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, dead, nullptr),
              nullptr);
    gLog.clear();
    // Makes RecordingProc refuse WM_CREATE. The window is then removed without further messages,
    // so the log holds just the one.
    gCreateAnswer = -1;
    EXPECT_EQ(PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, nullptr, nullptr),
              nullptr);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].msg, KZ_WM_CREATE) << "a refused window gets no WM_DESTROY";
    EXPECT_EQ(KZHWindowCount(), 0);
}

TEST_F(HeadlessKit, DestroySendsDestroyAfterOwnedWindowsAndBeforeChildren) {
    KZWindow top = Host();
    KZWindow owned1 = PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, top, nullptr);
    // Created between the two owned windows, so the order expected below follows from how each
    // window relates to top and not from creation order alone.
    KZWindow child = PlatCreateWindow(0, TestClass(), u"", 0x40000000u, 0, 0, 5, 5, top, nullptr);
    KZWindow owned2 = PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, top, nullptr);
    KZWindow other = Host();
    gLog.clear();
    EXPECT_EQ(PlatDestroyWindow(top), 1);
    std::vector<KZWindow> order;
    for (const Received& r : gLog)
        if (r.msg == KZ_WM_DESTROY) order.push_back(r.window);
    // Owned windows go first, the newest before the older, then the window itself, then its child.
    EXPECT_EQ(order, (std::vector<KZWindow>{owned2, owned1, top, child}));
    for (KZWindow w : {top, owned1, child, owned2}) EXPECT_EQ(KZHIsWindow(w), 0);
    EXPECT_EQ(KZHIsWindow(other), 1);
    EXPECT_EQ(KZHWindowCount(), 1);
    EXPECT_EQ(PlatDestroyWindow(top), 0) << "already gone";
}

TEST_F(HeadlessKit, DestroyTakesCaptureTimersAndPostedMessagesAlong) {
    KZWindow w = Host();
    KZWindow other = Host();
    PlatSetCapture(w);
    ASSERT_EQ(PlatSetTimer(w, 5, 10), 5u);
    KZHPost(w, KZ_WM_USER, 1, 2);
    // Posted to a window that stays, so the pending count of 1 further down shows that only the
    // messages of w were dropped.
    KZHPost(other, KZ_WM_USER, 3, 4);
    // The counter follows calls to PlatReleaseCapture. Losing the capture through destruction must
    // leave it as it is.
    const int32_t releases = KZHCaptureReleases();
    ASSERT_EQ(PlatDestroyWindow(w), 1);
    EXPECT_EQ(KZHGetCapture(), nullptr);
    EXPECT_EQ(KZHCaptureReleases(), releases) << "not a ReleaseCapture call";
    EXPECT_EQ(KZHTimerPeriod(w, 5), 0);
    EXPECT_EQ(KZHPending(), 1);
    gLog.clear();
    // Ten periods of the destroyed window's timer. Had it survived, the pump would hand out more
    // than the one message posted to other.
    KZHAdvanceClock(100);
    EXPECT_EQ(KZHPump(), 1);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].window, other);
}

// A procedure that destroys its own window from WM_DESTROY, and one that does so on a
// posted message: neither may crash or leave the window behind.
KZWord SelfDestroyingProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    gLog.push_back({w, msg, wParam, lParam});
    // On WM_USER the destroy call sends WM_DESTROY, which arrives here again and calls
    // KZHDestroyWindow on a window already being destroyed. That inner call must not send a second
    // WM_DESTROY, or the two would recurse without end.
    if (msg == KZ_WM_DESTROY || msg == KZ_WM_USER) KZHDestroyWindow(w);
    return 0;
}

TEST_F(HeadlessKit, ProceduresMayDestroyTheirOwnWindow) {
    KZWindow a = KZHCreateWindow(SelfDestroyingProc, 0, 0, 10, 10);
    KZWindow b = KZHCreateWindow(SelfDestroyingProc, 0, 0, 10, 10);
    KZHPost(b, KZ_WM_USER, 0, 0);
    // Still queued when the WM_USER before it destroys b, so the pump must drop it and not call
    // the procedure of a dead window.
    KZHPost(b, KZ_WM_USER + 1, 0, 0);
    KZHPump();
    EXPECT_EQ(KZHIsWindow(b), 0);
    EXPECT_EQ(Count(b, KZ_WM_DESTROY), 1);
    EXPECT_EQ(Count(b, KZ_WM_USER + 1), 0) << "dropped with its window";
    // The outer call reports success although the procedure asked for the same destruction while
    // it was running.
    EXPECT_EQ(KZHDestroyWindow(a), 1);
    EXPECT_EQ(KZHIsWindow(a), 0);
    EXPECT_EQ(Count(a, KZ_WM_DESTROY), 1);
}

TEST_F(HeadlessKit, DeadAndMadeUpHandlesAnswerZero) {
    KZWindow dead = Host();
    KZHDestroyWindow(dead);
    // An address that no window has. Handles must be looked up before use; reading through this
    // one could crash.
    KZWindow madeUp = reinterpret_cast<KZWindow>(static_cast<uintptr_t>(0x12345));
    for (KZWindow w : {dead, madeUp}) {
        // Starts out nonzero to show that a failing KZHGetUpdateRect still writes an empty
        // rectangle. The point below shows the opposite for PlatClientToScreen, which leaves its
        // argument alone when it fails.
        KZRect r{1, 1, 1, 1};
        KZPoint p{3, 4};
        PlatPaint ps;
        KZHWindowInfo info;
        EXPECT_EQ(KZHIsWindow(w), 0);
        EXPECT_EQ(KZHGetWindowInfo(w, &info), 0);
        EXPECT_EQ(PlatDestroyWindow(w), 0);
        EXPECT_EQ(KZHSend(w, KZ_WM_USER, 0, 0), 0);
        EXPECT_EQ(KZHPost(w, KZ_WM_USER, 0, 0), 0);
        EXPECT_EQ(PlatSetTimer(w, 1, 10), 0u);
        EXPECT_EQ(PlatKillTimer(w, 1), 0);
        EXPECT_EQ(PlatSetCapture(w), nullptr);
        EXPECT_EQ(PlatClientToScreen(w, &p), 0);
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(PlatInvalidateRect(w, nullptr, 0), 0);
        EXPECT_EQ(PlatBeginPaint(w, &ps), nullptr);
        EXPECT_EQ(PlatEndPaint(w, &ps), 0);
        EXPECT_EQ(KZHGetUpdateRect(w, &r), 0);
        EXPECT_TRUE(SameRect(r, KZRect{0, 0, 0, 0}));
        EXPECT_EQ(PlatPeekWaiting(w, 0, 0), 0);
        EXPECT_EQ(PlatDefWindowProc(w, KZ_WM_PAINT, 0, 0), 0);
        // Has no answer to check. The empty queue after the loop shows that nothing was posted for
        // the dead handle.
        KZHMouse(w, KZ_WM_MOUSEMOVE, 1, 1);
    }
    EXPECT_EQ(KZHPending(), 0);
    EXPECT_EQ(KZHGetCapture(), nullptr);
    EXPECT_EQ(KZHCreateWindow(nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(KZHDCWindow(nullptr), nullptr);
    EXPECT_EQ(KZHDCWindow(reinterpret_cast<KZDC>(static_cast<uintptr_t>(0x12346))), nullptr);
}

TEST_F(HeadlessKit, SendCallsTheProcedureAtOnce) {
    KZWindow w = Host();
    gLog.clear();
    // The log is filled without a pump, so the message bypasses the queue. The answer 0 is what
    // the default procedure gives for a message it doesn't handle.
    EXPECT_EQ(KZHSend(w, KZ_WM_USER + 7, 8, 9), 0);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].msg, KZ_WM_USER + 7);
    EXPECT_EQ(gLog[0].wParam, 8u);
    EXPECT_EQ(gLog[0].lParam, 9);
    EXPECT_EQ(KZHPending(), 0);
}

TEST_F(HeadlessKit, DefaultProcedureClosesOnCloseAndAnswersZero) {
    KZWindow w = Host();
    EXPECT_EQ(KZHDefWindowProc(w, KZ_WM_USER, 0, 0), 0);
    // The default procedure itself destroys the window on this message, so a procedure that
    // forwards it must expect the handle to be dead afterwards.
    EXPECT_EQ(KZHDefWindowProc(w, 0x0010, 0, 0), 0);  // WM_CLOSE
    EXPECT_EQ(KZHIsWindow(w), 0);
}

// ---- activation ----------------------------------------------------------------------------

TEST_F(HeadlessKit, ShowingActivatesAndDestroyingHandsActivationOn) {
    // Made without Host, which would mix paint messages into the log before the order is checked.
    KZWindow a = KZHCreateWindow(RecordingProc, 0, 0, 10, 10);
    ASSERT_GE(gLog.size(), 3u);
    // The first window activates the application, then itself.
    EXPECT_EQ(gLog[0].msg, KZ_WM_CREATE);
    // wParam 1 means that the application is becoming active, 0 that it is not.
    EXPECT_EQ(gLog[1].msg, KZ_WM_ACTIVATEAPP);
    EXPECT_EQ(gLog[1].wParam, 1u);
    EXPECT_EQ(gLog[2].msg, KZ_WM_ACTIVATE);
    EXPECT_EQ(gLog[2].wParam, 1u);
    // lParam names the other window of a hand-over. It is 0 here because no window was active
    // before.
    EXPECT_EQ(gLog[2].lParam, 0);
    // A hidden window takes no activation.
    gLog.clear();
    KZWindow hidden = PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, 0, 0, 5, 5, nullptr,
                                       nullptr);
    // WM_CREATE is the only message the hidden window gets, and the active window isn't told of it
    // at all.
    EXPECT_EQ(MessagesOf(hidden), std::vector<uint32_t>{KZ_WM_CREATE});
    EXPECT_TRUE(MessagesOf(a).empty());
    // An owned pop-up takes it from the active window.
    gLog.clear();
    KZWindow pop = PlatCreateWindow(KZ_WS_EX_TOPMOST, TestClass(), u"", 0x90000008u, 0, 0, 5, 5,
                                    a, nullptr);
    ASSERT_EQ(Count(a, KZ_WM_ACTIVATE), 1);
    // Each side is told of the other: a gets wParam 0 with pop in lParam, pop gets wParam 1 with a
    // in lParam.
    for (const Received& r : gLog) {
        if (r.msg != KZ_WM_ACTIVATE) continue;
        if (r.window == a) {
            EXPECT_EQ(r.wParam, 0u);
            EXPECT_EQ(r.lParam, reinterpret_cast<intptr_t>(pop));
        } else {
            EXPECT_EQ(r.window, pop);
            EXPECT_EQ(r.wParam, 1u);
            EXPECT_EQ(r.lParam, reinterpret_cast<intptr_t>(a));
            break;
        }
    }
    // Destroying it takes its focus, then gives activation and focus back to its owner, all
    // before WM_DESTROY.
    gLog.clear();
    PlatDestroyWindow(pop);
    const Received handOver[] = {
        {pop, KZ_WM_KILLFOCUS, 0, 0},
        {pop, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, reinterpret_cast<intptr_t>(a)},
        {a, KZ_WM_ACTIVATE, KZ_WA_ACTIVE, reinterpret_cast<intptr_t>(pop)},
        {a, KZ_WM_SETFOCUS, 0, 0},
        {pop, KZ_WM_DESTROY, 0, 0},
    };
    ExpectLog(handOver);
    EXPECT_EQ(KZHGetFocus(), a);
    // The last active window going deactivates the application: every top-level window of
    // the thread hears of it, hidden ones too.
    gLog.clear();
    PlatDestroyWindow(a);
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[0].window, a);
    EXPECT_EQ(gLog[0].msg, KZ_WM_KILLFOCUS);
    EXPECT_EQ(gLog[1].window, a);
    EXPECT_EQ(gLog[1].msg, KZ_WM_ACTIVATE);
    // No window takes over, so lParam is 0. The hidden window still exists but isn't chosen as the
    // next active one.
    EXPECT_EQ(gLog[1].lParam, 0);
    EXPECT_EQ(KZHGetActiveWindow(), nullptr);
    EXPECT_EQ(KZHGetFocus(), nullptr);
    EXPECT_EQ(Count(hidden, KZ_WM_ACTIVATEAPP), 1);
    EXPECT_EQ(Count(a, KZ_WM_ACTIVATEAPP), 1);
    // The focus, activation and application messages all arrive while the window is still valid.
    // WM_DESTROY closes the sequence.
    EXPECT_EQ(gLog.back().msg, KZ_WM_DESTROY);
}

TEST_F(HeadlessKit, ShowingErasesAtOnceAndPaintsFromTheQueue) {
    // Created without Host, because the state between creation and the first pump is what matters
    // here.
    KZWindow a = KZHCreateWindow(RecordingProc, 0, 0, 10, 10);
    EXPECT_EQ(Count(a, 0x0014), 1);  // WM_ERASEBKGND during creation
    EXPECT_EQ(Count(a, KZ_WM_PAINT), 0);
    KZHPump();
    EXPECT_EQ(Count(a, KZ_WM_PAINT), 1);
    EXPECT_EQ(Count(a, 0x0014), 1) << "the paint does not erase again";
}

// ---- the queue ----------------------------------------------------------------------------

TEST_F(HeadlessKit, PostedMessagesComeInOrderBeforePaintAndTimer) {
    KZWindow w = Host();
    // The events are set up in the reverse of the expected order: the timer falls due first, then
    // the area becomes invalid, then the messages are posted. The pump must sort them by kind,
    // with posted messages first, then paint, then timer.
    PlatSetTimer(w, 9, 10);
    KZHAdvanceClock(10);
    PlatInvalidateRect(w, nullptr, 0);
    KZHPost(w, KZ_WM_USER + 1, 0, 0);
    KZHPost(w, KZ_WM_USER + 2, 0, 0);
    gLog.clear();
    EXPECT_EQ(KZHPump(), 4);
    EXPECT_EQ(MessagesOf(w), (std::vector<uint32_t>{KZ_WM_USER + 1, KZ_WM_USER + 2, KZ_WM_PAINT,
                                                    KZ_WM_TIMER}));
    EXPECT_EQ(gLog[3].wParam, 9u);
    // The paint was validated by the default procedure and the timer has a full period to go, so
    // nothing is left.
    EXPECT_EQ(KZHPump(), 0);
}

TEST_F(HeadlessKit, PeekFiltersByWindowAndRangeAndLeavesMessages) {
    KZWindow a = Host();
    KZWindow b = Host();
    KZHPost(a, KZ_WM_KEYDOWN, 0x41, 0);
    // Belongs to no window: a filter on a skips it, a null filter finds it.
    KZHPostThread(KZ_WM_MOUSEMOVE, 0, 0);
    struct {
        KZWindow filter;
        // Zero for both means no range at all: {a, 0, 0} finds the key message, although
        // WM_KEYDOWN lies outside 0 to 0.
        uint32_t first, last;
        int32_t waiting;
    } cases[] = {
        {nullptr, KZ_WM_KEYFIRST, KZ_WM_KEYLAST, 1},
        {a, KZ_WM_KEYFIRST, KZ_WM_KEYLAST, 1},
        {b, KZ_WM_KEYFIRST, KZ_WM_KEYLAST, 0},
        {a, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST, 0},       // a thread message is not a's
        {nullptr, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST, 1},  // but the thread's
        {nullptr, KZ_WM_KEYUP, KZ_WM_KEYLAST, 0},
        {b, 0, 0, 0},
        {a, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatPeekWaiting(c.filter, c.first, c.last), c.waiting) << c.first;
    EXPECT_EQ(KZHPending(), 2) << "peeking removes nothing";
    gLog.clear();
    // The count includes the thread message, although there is no window procedure to hand it to.
    EXPECT_EQ(KZHPump(), 2) << "the thread message is taken off too";
    EXPECT_EQ(MessagesOf(a), std::vector<uint32_t>{KZ_WM_KEYDOWN});
    EXPECT_EQ(KZHPending(), 0);
}

TEST_F(HeadlessKit, RangeFiltersApplyToPaintAndTimer) {
    KZWindow w = Host();
    // Nothing is posted for a paint or a timer. The peek has to work out from the update rectangle
    // and the clock whether one would be due, and then apply the range to its message number.
    PlatInvalidateRect(w, nullptr, 0);
    PlatSetTimer(w, 1, 10);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_PAINT, KZ_WM_PAINT), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_TIMER, KZ_WM_TIMER), 0) << "not due yet";
    KZHAdvanceClock(10);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_TIMER, KZ_WM_TIMER), 1);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_MOUSELAST), 1) << "spans WM_TIMER";
    // WM_TIMER lies between the key range and the mouse range, so neither one alone finds the due
    // timer.
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_KEYFIRST, KZ_WM_KEYLAST), 0);
    EXPECT_EQ(PlatPeekWaiting(w, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 0);
}

TEST_F(HeadlessKit, MessagesToAChildAreTheParentsToo) {
    KZWindow parent = Host();
    KZWindow child = PlatCreateWindow(0, TestClass(), u"", 0x40000000u, 0, 0, 5, 5, parent,
                                      nullptr);
    KZHPost(child, KZ_WM_LBUTTONDOWN, 0, 0);
    // A filter on a window also takes in its children. Both peeks see the same message, since
    // peeking leaves it queued.
    EXPECT_EQ(PlatPeekWaiting(parent, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 1);
    EXPECT_EQ(PlatPeekWaiting(child, KZ_WM_MOUSEFIRST, KZ_WM_MOUSELAST), 1);
}

// ---- invalidation and painting --------------------------------------------------------------

TEST_F(HeadlessKit, ShowingAWindowMakesItsClientAreaInvalid) {
    // Not made with Host, whose pump would paint the window and leave nothing invalid to look at.
    KZWindow w = KZHCreateWindow(RecordingProc, 30, 40, 120, 80);
    KZRect r;
    ASSERT_EQ(KZHGetUpdateRect(w, &r), 1);
    // The update rectangle is in client coordinates, so it starts at 0, 0 although the window
    // stands at 30, 40.
    EXPECT_TRUE(SameRect(r, KZRect{0, 0, 120, 80}));
    KZWindow hidden = PlatCreateWindow(0, TestClass(), u"", KZ_WS_POPUP, -10, -10, 0, 1,
                                       nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    // The answer 1 only says that the call was accepted. Nothing is recorded for the hidden
    // window.
    EXPECT_EQ(PlatInvalidateRect(hidden, nullptr, 1), 1);
    EXPECT_EQ(KZHGetUpdateRect(hidden, &r), 0) << "a hidden window gathers nothing";
    gLog.clear();
    KZHPump();
    EXPECT_EQ(Count(w, KZ_WM_PAINT), 1);
    EXPECT_EQ(Count(hidden, KZ_WM_PAINT), 0);
}

TEST_F(HeadlessKit, InvalidationAccumulatesTheBoundingRectangleWithinTheClient) {
    struct {
        const char* name;
        std::vector<KZRect> invalid;
        // What KZHGetUpdateRect should answer: 1 while something is invalid, 0 with an empty
        // rectangle otherwise.
        int32_t pending;
        KZRect expected;
    } cases[] = {
        {"one", {{10, 20, 30, 40}}, 1, {10, 20, 30, 40}},
        {"bounds", {{10, 10, 20, 20}, {50, 60, 70, 80}}, 1, {10, 10, 70, 80}},
        {"clipped", {{-5, -5, 500, 30}}, 1, {0, 0, 200, 30}},
        {"outside", {{300, 0, 400, 50}}, 0, {0, 0, 0, 0}},
        {"empty", {{10, 10, 10, 50}}, 0, {0, 0, 0, 0}},
        {"emptyAddsNothing", {{10, 10, 20, 20}, {90, 90, 90, 95}}, 1, {10, 10, 20, 20}},
    };
    // The size matters to the cases: {-5, -5, 500, 30} is cut to {0, 0, 200, 30}, and a rectangle
    // starting at x = 300 falls outside altogether. In "bounds" the two rectangles become one from
    // 10, 10 to 70, 80, gap included.
    KZWindow w = Host(0, 0, 200, 100);
    for (const auto& c : cases) {
        // Rectangles that are empty or outside the client area are accepted too; they just add
        // nothing.
        for (const KZRect& r : c.invalid) EXPECT_EQ(PlatInvalidateRect(w, &r, 0), 1);
        KZRect update;
        EXPECT_EQ(KZHGetUpdateRect(w, &update), c.pending) << c.name;
        EXPECT_TRUE(SameRect(update, c.expected)) << c.name;
        // The cases share one window. Painting it here validates it, so the next case starts with
        // nothing invalid.
        KZHPump();
    }
}

TEST_F(HeadlessKit, BeginPaintHandsOutTheRectangleAndValidates) {
    KZWindow w = Host(0, 0, 200, 100);
    KZRect r{5, 6, 50, 60};
    PlatInvalidateRect(w, &r, 0);
    PlatPaint ps;
    KZDC dc = PlatBeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ps.dc, dc);
    EXPECT_TRUE(SameRect(ps.paint, r));
    EXPECT_EQ(ps.erase, 0);
    EXPECT_EQ(KZHDCWindow(dc), w);
    // PlatBeginPaint has already validated the window, before PlatEndPaint is called. A null
    // rectangle asks only whether something is pending.
    EXPECT_EQ(KZHGetUpdateRect(w, nullptr), 0);
    // What is invalidated while painting is painted next time.
    KZRect again{1, 1, 2, 2};
    PlatInvalidateRect(w, &again, 0);
    // PlatEndPaint must not validate again, or the rectangle invalidated since PlatBeginPaint
    // would be lost.
    EXPECT_EQ(PlatEndPaint(w, &ps), 1);
    KZRect update;
    ASSERT_EQ(KZHGetUpdateRect(w, &update), 1);
    EXPECT_TRUE(SameRect(update, again));
    // With nothing pending the paint rectangle is empty.
    KZHPump();
    // Painting outside WM_PAINT is allowed: there is a device context even with nothing to paint.
    ASSERT_NE(PlatBeginPaint(w, &ps), nullptr);
    EXPECT_TRUE(SameRect(ps.paint, KZRect{0, 0, 0, 0}));
    PlatEndPaint(w, &ps);
    EXPECT_EQ(PlatBeginPaint(w, nullptr), nullptr);
}

TEST_F(HeadlessKit, EraseRequestsSendEraseBackground) {
    KZWindow w = Host();
    // The last argument asks for the background to be erased. PlatBeginPaint carries that out by
    // sending WM_ERASEBKGND with the device context it is about to hand out.
    PlatInvalidateRect(w, nullptr, 1);
    gLog.clear();
    PlatPaint ps;
    KZDC dc = PlatBeginPaint(w, &ps);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].msg, 0x0014u);  // WM_ERASEBKGND
    EXPECT_EQ(gLog[0].wParam, reinterpret_cast<uintptr_t>(dc));
    // The default procedure answers 0 to the erase message, so the flag stays set and tells the
    // painter that the background is still to be filled.
    EXPECT_NE(ps.erase, 0) << "the default procedure erased nothing";
    PlatEndPaint(w, &ps);
}

TEST_F(HeadlessKit, PumpPaintsAWindowThatNeverValidatesOncePerCall) {
    // Its first paint stays pending for good. The pump inside Host on the next line already sends
    // it one WM_PAINT, which is why the log is cleared before counting.
    KZWindow w = KZHCreateWindow(NeverPaintsProc, 0, 0, 10, 10);
    KZWindow v = Host();
    PlatInvalidateRect(v, nullptr, 0);
    gLog.clear();
    // One paint for each window. If the pump kept painting while something was invalid, w would
    // hold it here forever.
    EXPECT_EQ(KZHPump(), 2);
    EXPECT_EQ(Count(w, KZ_WM_PAINT), 1);
    EXPECT_EQ(Count(v, KZ_WM_PAINT), 1);
    EXPECT_EQ(KZHGetUpdateRect(w, nullptr), 1) << "still pending";
    // Only w is left, as v was validated by the default procedure in the pump before.
    EXPECT_EQ(KZHPump(), 1);
    EXPECT_EQ(Count(w, KZ_WM_PAINT), 2);
}

TEST_F(HeadlessKit, NullWindowInvalidatesEveryWindow) {
    KZWindow a = Host(0, 0, 10, 10);
    KZWindow b = Host(0, 0, 20, 20);
    // With no window and no rectangle given, each window's own client area becomes invalid, so b
    // reports its full 20 by 20.
    EXPECT_EQ(PlatInvalidateRect(nullptr, nullptr, 0), 1);
    KZRect r;
    EXPECT_EQ(KZHGetUpdateRect(a, &r), 1);
    EXPECT_EQ(KZHGetUpdateRect(b, &r), 1);
    EXPECT_TRUE(SameRect(r, KZRect{0, 0, 20, 20}));
}

// ---- timers --------------------------------------------------------------------------------

TEST_F(HeadlessKit, TimersFireOnTheVirtualClockAndCoalesce) {
    KZWindow w = Host();
    EXPECT_EQ(PlatSetTimer(w, 52222, 10), 52222u);
    EXPECT_EQ(KZHTimerPeriod(w, 52222), 10);
    gLog.clear();
    KZHAdvanceClock(9);
    EXPECT_EQ(KZHPump(), 0);
    KZHAdvanceClock(1);
    EXPECT_EQ(KZHPump(), 1);
    // The clock goes from 10 to 45, past the due times 20, 30 and 40. They merge into one message,
    // and the next is due at 50, not at 55.
    KZHAdvanceClock(35);  // three and a half periods: one WM_TIMER
    EXPECT_EQ(KZHPump(), 1);
    KZHAdvanceClock(4);   // the phase is kept: due again at 50
    EXPECT_EQ(KZHPump(), 0);
    KZHAdvanceClock(1);
    EXPECT_EQ(KZHPump(), 1);
    // One message each at 10, 45 and 50.
    EXPECT_EQ(Count(w, KZ_WM_TIMER), 3);
    EXPECT_EQ(PlatKillTimer(w, 52222), 1);
    EXPECT_EQ(PlatKillTimer(w, 52222), 0);
    EXPECT_EQ(KZHTimerPeriod(w, 52222), 0);
    KZHAdvanceClock(100);
    EXPECT_EQ(KZHPump(), 0);
}

TEST_F(HeadlessKit, SettingATimerAgainReplacesIt) {
    KZWindow w = Host();
    PlatSetTimer(w, 3, 100);
    KZHAdvanceClock(90);
    // The due time moves from 100 to 90 + 50 = 140. At 130, after the next advance, the old timer
    // would have fired, but the pump finds nothing.
    PlatSetTimer(w, 3, 50);  // starts afresh with the new period
    EXPECT_EQ(KZHTimerPeriod(w, 3), 50);
    KZHAdvanceClock(40);
    EXPECT_EQ(KZHPump(), 0);
    KZHAdvanceClock(10);
    EXPECT_EQ(KZHPump(), 1);
}

TEST_F(HeadlessKit, ShortPeriodsAreRaisedToTheMinimum) {
    KZWindow w = Host();
    // The answer can't be the identifier here, since 0 means failure. The timer is still known as
    // 0, as the period lookup shows.
    EXPECT_EQ(PlatSetTimer(w, 0, 0), 1u) << "timer 0 is set; the answer is nonzero";
    EXPECT_EQ(KZHTimerPeriod(w, 0), 10);
    PlatSetTimer(w, 2, 3);
    EXPECT_EQ(KZHTimerPeriod(w, 2), 10);
}

TEST_F(HeadlessKit, TimersCompareAcrossTheClockWrap) {
    KZWindow w = Host();
    // 16 ticks before the 32-bit clock wraps, so a timer of 20 is due at tick 4. Ten ticks later
    // the clock reads 0xFFFFFFFA, and a plain "now >= due" would fire at once; the comparison must
    // use the difference.
    KZHAdvanceClock(0xFFFFFFF0u);
    PlatSetTimer(w, 1, 20);  // due after the wrap
    KZHAdvanceClock(10);
    EXPECT_EQ(KZHPump(), 0);
    KZHAdvanceClock(10);
    EXPECT_EQ(KZHPump(), 1);
    EXPECT_EQ(PlatGetTickCount(), 4u);
}

TEST_F(HeadlessKit, ThreadTimersGetTheirOwnIdentifiers) {
    // Without a window the identifier asked for isn't used: each call gets a new nonzero one, even
    // with the same arguments.
    uintptr_t a = PlatSetTimer(nullptr, 0, 10);
    uintptr_t b = PlatSetTimer(nullptr, 0, 10);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(PlatSetTimer(nullptr, a, 20), a) << "naming one replaces it";
    KZHAdvanceClock(10);
    // At tick 10 only b is due, because a was set again with a period of 20. Timers without a
    // window are found through the null filter.
    EXPECT_EQ(PlatPeekWaiting(nullptr, KZ_WM_TIMER, KZ_WM_TIMER), 1);
    EXPECT_EQ(PlatKillTimer(nullptr, a), 1);
    EXPECT_EQ(PlatKillTimer(nullptr, b), 1);
}

// ---- capture, cursor, mouse ------------------------------------------------------------------

TEST_F(HeadlessKit, CaptureAnswersThePreviousAndTellsTheLoser) {
    KZWindow a = Host();
    KZWindow b = Host();
    gLog.clear();
    EXPECT_EQ(PlatSetCapture(a), nullptr);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(PlatSetCapture(b), a);
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_EQ(gLog[0].window, a);
    EXPECT_EQ(gLog[0].msg, 0x0215u);  // WM_CAPTURECHANGED
    EXPECT_EQ(gLog[0].lParam, reinterpret_cast<intptr_t>(b));
    EXPECT_EQ(KZHGetCapture(), b);
    gLog.clear();
    EXPECT_EQ(PlatSetCapture(b), b);
    ASSERT_EQ(gLog.size(), 1u) << "taking it again is a change too";
    EXPECT_EQ(gLog[0].lParam, reinterpret_cast<intptr_t>(b));
    // Letting go this way isn't counted as a release, as the counter still at 0 shows just below.
    EXPECT_EQ(PlatSetCapture(nullptr), b);
    EXPECT_EQ(KZHGetCapture(), nullptr);
    PlatSetCapture(b);
    EXPECT_EQ(KZHCaptureReleases(), 0);
    EXPECT_EQ(PlatReleaseCapture(), 1);
    EXPECT_EQ(KZHGetCapture(), nullptr);
    EXPECT_EQ(PlatReleaseCapture(), 1) << "also with nothing captured";
    // Counts the calls, including the one made with nothing captured.
    EXPECT_EQ(KZHCaptureReleases(), 2);
}

TEST_F(HeadlessKit, MouseMovesTheCursorAndPacksTheClientPoint) {
    // An origin other than 0, 0 keeps the screen position of the cursor apart from the client
    // point in the message.
    KZWindow w = Host(200, 100);
    struct {
        uint32_t msg;
        int32_t x, y;
        // The button state carries over from one case to the next, so their order matters: left
        // down gives 1, right down adds 2 for 3, left up leaves 2 and right up 0. The message
        // already shows the state after its own change.
        uintptr_t buttons;
        // y in the high 16 bits, x in the low: the point 199, 3 gives 0x0003 and 0x00C7, so
        // 0x000300C7.
        uint32_t packed;
    } cases[] = {
        {KZ_WM_MOUSEMOVE, 5, 7, 0, 0x00070005u},
        {KZ_WM_LBUTTONDOWN, 199, 3, 0x0001, 0x000300C7u},
        {KZ_WM_MOUSEMOVE, 10, 99, 0x0001, 0x0063000Au},
        {KZ_WM_RBUTTONDOWN, 0, 0, 0x0003, 0},
        {KZ_WM_LBUTTONUP, 0, 0, 0x0002, 0},
        {KZ_WM_RBUTTONUP, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        gLog.clear();
        KZHMouse(w, c.msg, c.x, c.y);
        KZPoint cursor;
        ASSERT_EQ(PlatGetCursorPos(&cursor), 1);
        EXPECT_EQ(cursor.x, 200 + c.x);
        EXPECT_EQ(cursor.y, 100 + c.y);
        // The message is queued rather than sent, while the cursor has moved already.
        EXPECT_EQ(KZHPending(), 1);
        KZHPump();
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_EQ(gLog[0].msg, c.msg);
        EXPECT_EQ(gLog[0].wParam, c.buttons);
        EXPECT_EQ(gLog[0].lParam, static_cast<intptr_t>(c.packed));
    }
    // Takes a screen position as it is, negative values included.
    KZHSetCursor(-3, 4);
    KZPoint cursor;
    PlatGetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, -3);
    EXPECT_EQ(cursor.y, 4);
}

TEST_F(HeadlessKit, ClientToScreenAddsTheWindowOrigin) {
    KZWindow w = Host(200, 100);
    // The point needn't lie inside the client area: -20 + 100 gives 80.
    KZPoint p{10, -20};
    EXPECT_EQ(PlatClientToScreen(w, &p), 1);
    EXPECT_EQ(p.x, 210);
    EXPECT_EQ(p.y, 80);
    EXPECT_EQ(PlatClientToScreen(w, nullptr), 0);
}

// ---- reset and allocation controls -------------------------------------------------------------

TEST_F(HeadlessKit, ResetDestroysWindowsAndClearsTheRest) {
    // Sets one thing of each kind, so that every zero expected after the reset differs from what
    // was there before. The release, for instance, brings the counter to 1.
    KZWindow w = Host();
    PlatSetTimer(w, 1, 10);
    PlatSetCapture(w);
    PlatReleaseCapture();
    KZHPostThread(KZ_WM_USER, 0, 0);
    KZHAdvanceClock(1234);
    KZHFailAllocations(1, 1);
    gLog.clear();
    KZHReset();
    // The reset tells the windows it destroys, so their procedures still run during it.
    EXPECT_EQ(Count(w, KZ_WM_DESTROY), 1);
    EXPECT_EQ(KZHWindowCount(), 0);
    EXPECT_EQ(KZHPending(), 0);
    EXPECT_EQ(KZHClock(), 0u);
    EXPECT_EQ(PlatGetTickCount(), 0u);
    EXPECT_EQ(KZHCaptureReleases(), 0);
    // The first allocation after the reset is the one that KZHFailAllocations(1, 1) would have
    // failed.
    void* p = PlatHeapAlloc(8);
    EXPECT_NE(p, nullptr) << "injection is off";
    PlatHeapFree(p);
    // Handles never come back: the old window stays dead after new ones are made.
    KZWindow fresh = Host();
    // A handle kept past its window's end therefore can't come to mean a newer window by accident.
    EXPECT_NE(fresh, w);
    EXPECT_EQ(KZHIsWindow(w), 0);
}

TEST_F(HeadlessKit, AllocationControlsForwardToTheSeam) {
    // Counts are compared with this starting value, as other code in the process may hold
    // allocations of its own.
    const int32_t live = KZHLiveAllocations();
    void* a = PlatHeapAlloc(4);
    EXPECT_EQ(KZHLiveAllocations(), live + 1);
    // Counting starts with this call, so a is left out: b is the first and succeeds, c the second
    // and fails, d the third and succeeds. Heap and global allocations share the one count.
    KZHFailAllocations(2, 0);
    void* b = PlatHeapAlloc(4);
    void* c = PlatGlobalAllocFixed(4);
    void* d = PlatHeapAlloc(4);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    // The window system's own bookkeeping is not the library's.
    KZWindow w = Host();
    // The three are a, b and d. The failed c adds nothing, and neither does the window just made.
    EXPECT_EQ(KZHLiveAllocations(), live + 3);
    KZHDestroyWindow(w);
    PlatHeapFree(a);
    PlatHeapFree(b);
    PlatHeapFree(d);
    EXPECT_EQ(KZHLiveAllocations(), live);
}

}  // namespace
