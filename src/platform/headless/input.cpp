// Mouse capture, the virtual cursor and client-to-screen conversion. Every capture change
// tells the window that held it with WM_CAPTURECHANGED (lParam: the window that gains it); a
// window that goes away loses the capture silently. KZHMouse moves the cursor and posts the
// message with the button state in wParam, as the platform delivers mouse input.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

uintptr_t gCapture = 0;
int32_t gCaptureReleases = 0;  // PlatReleaseCapture calls since the last reset
KZPoint gCursor{0, 0};         // screen coordinates
uintptr_t gButtons = 0;        // MK_* bits of the buttons held down

constexpr uintptr_t kMkLButton = 0x0001;
constexpr uintptr_t kMkRButton = 0x0002;
constexpr uintptr_t kMkMButton = 0x0010;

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

// 32-bit wrap-around addition without signed overflow.
int32_t AddWrapped(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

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

void HeadlessResetInput() {
    gCapture = 0;
    gCaptureReleases = 0;
    gCursor = KZPoint{0, 0};
    gButtons = 0;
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

KZ_API void KZHSetCursor(int32_t screenX, int32_t screenY) { gCursor = KZPoint{screenX, screenY}; }

KZ_API void KZHMouse(KZWindow w, uint32_t msg, int32_t x, int32_t y) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec) return;
    gCursor = KZPoint{AddWrapped(rec->screen.left, x), AddWrapped(rec->screen.top, y)};
    TrackButtons(msg);
    // MAKELPARAM of the 16-bit client coordinates: zero-extended from 32 bits.
    uint32_t packed =
        ((static_cast<uint32_t>(y) & 0xFFFFu) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
    HeadlessPost(rec->id, msg, gButtons, static_cast<intptr_t>(packed));
}

}  // extern "C"
