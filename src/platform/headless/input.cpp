// Mouse capture, the virtual cursor, mouse input, leave tracking and client-to-screen
// conversion. Every capture change tells the window that held it with WM_CAPTURECHANGED
// (lParam: the window that gains it); a window that goes away loses the capture silently.
//
// KZHMouse moves the cursor and delivers the message as the platform delivers mouse input:
// to the window holding the capture wherever the cursor is, else to the window named when
// the cursor is inside its client area, else to nobody. A press that reaches a window of an
// inactive top-level window without capture first asks it (WM_MOUSEACTIVATE) and, unless it
// declines, activates its top-level window, as a click does; it may also eat the press.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

uintptr_t gCapture = 0;
int32_t gCaptureReleases = 0;  // PlatReleaseCapture calls since the last reset
KZPoint gCursor{0, 0};         // screen coordinates
uintptr_t gButtons = 0;        // MK_* bits of the buttons held down
uintptr_t gTracked = 0;        // the window that hears WM_MOUSELEAVE when the cursor leaves it

constexpr uintptr_t kMkLButton = KZ_MK_LBUTTON;
constexpr uintptr_t kMkRButton = KZ_MK_RBUTTON;
constexpr uintptr_t kMkMButton = KZ_MK_MBUTTON;

void ChangeCapture(uintptr_t to) {
    uintptr_t from = gCapture;
    gCapture = to;
    // Also when the same window takes the capture again, as the platform does it.
    if (from) HeadlessSend(from, kWmCaptureChanged, 0, static_cast<intptr_t>(to));
}

void TrackButtons(uint32_t msg) {
    switch (msg) {
        case KZ_WM_LBUTTONDOWN:
        case KZ_WM_LBUTTONDBLCLK:
            gButtons |= kMkLButton;
            break;
        case KZ_WM_LBUTTONUP:
            gButtons &= ~kMkLButton;
            break;
        case KZ_WM_RBUTTONDOWN:
        case KZ_WM_RBUTTONDBLCLK:
            gButtons |= kMkRButton;
            break;
        case KZ_WM_RBUTTONUP:
            gButtons &= ~kMkRButton;
            break;
        case KZ_WM_MBUTTONDOWN:
        case KZ_WM_MBUTTONDBLCLK:
            gButtons |= kMkMButton;
            break;
        case KZ_WM_MBUTTONUP:
            gButtons &= ~kMkMButton;
            break;
        default:
            break;
    }
}

bool IsPress(uint32_t msg) {
    switch (msg) {
        case KZ_WM_LBUTTONDOWN:
        case KZ_WM_LBUTTONDBLCLK:
        case KZ_WM_RBUTTONDOWN:
        case KZ_WM_RBUTTONDBLCLK:
        case KZ_WM_MBUTTONDOWN:
        case KZ_WM_MBUTTONDBLCLK:
            return true;
        default:
            return false;
    }
}

// 32-bit wrap-around arithmetic without signed overflow.
int32_t AddWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t SubWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// MAKELPARAM of two 16-bit values: each zero-extended from its low 16 bits.
intptr_t PackPoint(int32_t x, int32_t y) {
    uint32_t packed =
        ((static_cast<uint32_t>(y) & 0xFFFFu) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
    return static_cast<intptr_t>(packed);
}

bool CursorOver(const WindowRec* w) { return w && PlatPtInRect(&w->screen, gCursor); }

}  // namespace

KZWindow PlatSetCapture(KZWindow window) {
    uintptr_t id = HandleValue(window);
    if (id && !HeadlessFindWindow(id)) return nullptr;  // nothing changes
    uintptr_t previous = gCapture;
    ChangeCapture(id);
    return WindowHandle(previous);
}

int32_t PlatReleaseCapture(void) {
    ++gCaptureReleases;
    ChangeCapture(0);
    return 1;
}

void HeadlessForgetCapture(uintptr_t window) {
    if (gCapture == window) gCapture = 0;
}

void HeadlessForgetTracking(uintptr_t window) {
    if (gTracked == window) gTracked = 0;
}

void HeadlessCheckMouseLeave() {
    if (!gTracked) return;
    const WindowRec* w = HeadlessFindWindow(gTracked);
    if (w && CursorOver(w)) return;
    uintptr_t left = gTracked;
    gTracked = 0;  // one message per tracking, as TME_LEAVE gives
    if (w) HeadlessPost(left, KZ_WM_MOUSELEAVE, 0, 0);
}

void HeadlessResetInput() {
    gCapture = 0;
    gCaptureReleases = 0;
    gCursor = KZPoint{0, 0};
    gButtons = 0;
    gTracked = 0;
}

int32_t PlatGetCursorPos(KZPoint* out) {
    if (!out) return 0;
    *out = gCursor;
    return 1;
}

int32_t PlatClientToScreen(KZWindow window, KZPoint* point) {
    const WindowRec* w = HeadlessFindWindow(HandleValue(window));
    if (!w || !point) return 0;
    point->x = AddWrapped(point->x, w->screen.left);
    point->y = AddWrapped(point->y, w->screen.top);
    return 1;
}

extern "C" {

KZ_API KZWindow KZHGetCapture(void) { return WindowHandle(gCapture); }

KZ_API int32_t KZHCaptureReleases(void) { return gCaptureReleases; }

KZ_API void KZHSetCursor(int32_t screenX, int32_t screenY) {
    gCursor = KZPoint{screenX, screenY};
    HeadlessCheckMouseLeave();
}

KZ_API void KZHMouse(KZWindow w, uint32_t msg, int32_t x, int32_t y) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec) return;
    gCursor = KZPoint{AddWrapped(rec->screen.left, x), AddWrapped(rec->screen.top, y)};
    TrackButtons(msg);
    HeadlessCheckMouseLeave();
    uintptr_t target = 0;
    if (gCapture && HeadlessFindWindow(gCapture)) {
        target = gCapture;
    } else if (CursorOver(rec)) {
        target = rec->id;
        const WindowRec* top = HeadlessFindWindow(HeadlessTopLevelOf(target));
        if (IsPress(msg) && HeadlessCanActivate(top) && top->id != HeadlessActiveWindow()) {
            // HTCLIENT (1) in the low word: the press is in the client area.
            const uintptr_t topId = top->id;
            const intptr_t how = HeadlessSend(target, KZ_WM_MOUSEACTIVATE, topId,
                                              static_cast<intptr_t>((msg << 16) | 1u));
            if (how != KZ_MA_NOACTIVATE && how != KZ_MA_NOACTIVATEANDEAT &&
                HeadlessFindWindow(topId))
                HeadlessActivate(topId, KZ_WA_CLICKACTIVE);
            if (how == KZ_MA_ACTIVATEANDEAT || how == KZ_MA_NOACTIVATEANDEAT) return;
            if (!HeadlessFindWindow(target)) return;  // gone meanwhile
        }
    }
    const WindowRec* to = HeadlessFindWindow(target);
    if (!to) return;  // outside the client area: no window of the kit is under the cursor
    HeadlessPost(
        to->id, msg, gButtons | HeadlessAsyncModifiers(),
        PackPoint(SubWrapped(gCursor.x, to->screen.left), SubWrapped(gCursor.y, to->screen.top)));
}

KZ_API void KZHWheel(KZWindow w, int32_t x, int32_t y, int32_t delta) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec) return;
    gCursor = KZPoint{AddWrapped(rec->screen.left, x), AddWrapped(rec->screen.top, y)};
    HeadlessCheckMouseLeave();
    if (!CursorOver(rec)) return;
    // The delta in the high word of wParam, the keys and buttons in the low word; the point in
    // screen coordinates.
    uintptr_t keys = (gButtons | HeadlessAsyncModifiers()) & 0xFFFFu;
    uintptr_t high = (static_cast<uint32_t>(delta) & 0xFFFFu) << 16;
    HeadlessPost(rec->id, KZ_WM_MOUSEWHEEL, high | keys, PackPoint(gCursor.x, gCursor.y));
}

KZ_API int32_t KZHTrackMouseLeave(KZWindow w) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec || rec->destroying) return 0;
    if (gTracked && gTracked != rec->id) HeadlessCheckMouseLeave();
    gTracked = rec->id;
    // Asked while the cursor is elsewhere, the message comes at once.
    HeadlessCheckMouseLeave();
    return 1;
}

}  // extern "C"
