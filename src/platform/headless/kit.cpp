// The host kit's window functions (creation, resizing, DPI), state queries, reset and
// allocation controls (the queue, timer, paint, input, keyboard, activation, region and clock
// parts live beside their mechanisms).
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

const KZWChar kHostClass[] = u"KZH_HOSTWNDCLS";

// DPI values travel in 16-bit halves of WM_DPICHANGED's wParam.
bool ValidDpi(uint32_t dpi) { return dpi > 0 && dpi <= 0xFFFF; }

// MulDiv: value * numerator / denominator, rounded half away from zero, in 64 bits.
int32_t Scale(int32_t value, uint32_t numerator, uint32_t denominator) {
    int64_t product = static_cast<int64_t>(value) * numerator;
    int64_t half = denominator / 2;
    int64_t q = (product >= 0 ? product + half : product - half) / denominator;
    if (q > INT32_MAX) return INT32_MAX;
    if (q < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(q);
}

// The right or bottom edge of a rectangle from its start and extent, within 32 bits.
int32_t EdgeOf(int32_t start, int32_t extent) {
    int64_t edge = static_cast<int64_t>(start) + extent;
    return edge > INT32_MAX ? INT32_MAX : static_cast<int32_t>(edge);
}

// The kit's windows get their procedures one by one; the class's own is never called.
intptr_t KZ_WINAPI UnusedClassProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PlatDefWindowProc(w, msg, wParam, lParam);
}

}  // namespace

extern "C" {

KZ_API KZWindow KZHCreateWindow(KZHWndProc proc, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
    if (!proc) return nullptr;
    if (!HeadlessClassRegistrations(kHostClass)) {
        PlatWndClass cls{KZ_CS_HREDRAW | KZ_CS_VREDRAW, UnusedClassProc, nullptr,
                         PlatLoadArrowCursor(), kHostClass};
        if (!PlatRegisterClass(&cls)) return nullptr;
    }
    return HeadlessCreateWindow(0, kHostClass, KZ_WS_POPUP | KZ_WS_VISIBLE, x, y, width, height,
                                nullptr, proc);
}

KZ_API int32_t KZHDestroyWindow(KZWindow w) { return PlatDestroyWindow(w); }

KZ_API int32_t KZHResizeWindow(KZWindow w, int32_t width, int32_t height) {
    WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec || rec->destroying) return 0;
    const uintptr_t id = rec->id;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const KZRect before = HeadlessClientRect(*rec);
    rec->screen.right = EdgeOf(rec->screen.left, width);
    rec->screen.bottom = EdgeOf(rec->screen.top, height);
    const KZRect after = HeadlessClientRect(*rec);
    if (after.right == before.right && after.bottom == before.bottom) return 1;
    // Nothing outside the new client area stays invalid. A class with CS_HREDRAW (CS_VREDRAW)
    // is redrawn whole when the width (height) changed; otherwise only what the window
    // gained is invalid. Both are erased first, as the platform erases uncovered areas.
    HeadlessClipUpdate(id);
    const bool wider = after.right != before.right, taller = after.bottom != before.bottom;
    if ((wider && (rec->classStyle & KZ_CS_HREDRAW)) ||
        (taller && (rec->classStyle & KZ_CS_VREDRAW))) {
        HeadlessInvalidateWhole(id, true);
    } else {
        if (after.right > before.right)
            HeadlessInvalidatePart(id, KZRect{before.right, 0, after.right, after.bottom}, true);
        if (after.bottom > before.bottom)
            HeadlessInvalidatePart(id, KZRect{0, before.bottom, after.right, after.bottom}, true);
    }
    HeadlessCheckMouseLeave();
    // WM_SIZE carries the size in two 16-bit halves, as the platform's does.
    const uint32_t packed = ((static_cast<uint32_t>(after.bottom) & 0xFFFFu) << 16) |
                            (static_cast<uint32_t>(after.right) & 0xFFFFu);
    HeadlessSend(id, KZ_WM_SIZE, KZ_SIZE_RESTORED, static_cast<intptr_t>(packed));
    return 1;
}

KZ_API uint32_t KZHGetWindowDpi(KZWindow w) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    return rec ? rec->dpi : 0;
}

KZ_API int32_t KZHSetWindowDpi(KZWindow w, uint32_t dpi) {
    const WindowRec* rec = HeadlessFindWindow(HeadlessTopLevelOf(HandleValue(w)));
    if (!rec || rec->destroying || !ValidDpi(dpi)) return 0;
    const uintptr_t top = rec->id;
    const uint32_t old = rec->dpi;
    if (old == dpi) return 1;
    // The window and its child windows take the new DPI; the top-level window is told, with
    // the rectangle the system suggests: the same origin, the size scaled.
    for (int32_t i = 0; i < HeadlessWindowCount(); ++i) {
        WindowRec* each = HeadlessWindowAt(i);
        if (HeadlessIsSelfOrChild(top, each->id)) each->dpi = dpi;
    }
    const KZRect s = rec->screen;
    KZRect suggested{s.left, s.top, EdgeOf(s.left, Scale(s.right - s.left, dpi, old)),
                     EdgeOf(s.top, Scale(s.bottom - s.top, dpi, old))};
    HeadlessSend(top, KZ_WM_DPICHANGED, static_cast<uintptr_t>(dpi | (dpi << 16)),
                 reinterpret_cast<intptr_t>(&suggested));
    return 1;
}

KZ_API void KZHSetSystemDpi(uint32_t dpi) {
    if (ValidDpi(dpi)) HeadlessSetSystemDpi(dpi);
}

KZ_API int32_t KZHIsWindow(KZWindow w) { return HeadlessFindWindow(HandleValue(w)) ? 1 : 0; }

KZ_API int32_t KZHGetWindowInfo(KZWindow w, KZHWindowInfo* out) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    if (!rec || !out) return 0;
    memset(out, 0, sizeof(*out));
    const int32_t room = static_cast<int32_t>(sizeof(out->className) / sizeof(KZWChar)) - 1;
    for (int32_t i = 0; i < room && rec->className[i]; ++i) out->className[i] = rec->className[i];
    out->style = rec->style;
    out->exStyle = rec->exStyle;
    out->screen = rec->screen;
    out->clientOrigin = KZPoint{rec->screen.left, rec->screen.top};
    out->parent = WindowHandle(rec->parent);
    return 1;
}

KZ_API int32_t KZHWindowCount(void) { return HeadlessWindowCount(); }

KZ_API KZWindow KZHWindowAt(int32_t index) {
    const WindowRec* w = HeadlessWindowAt(index);
    return w ? WindowHandle(w->id) : nullptr;
}

KZ_API int32_t KZHClassRegistrations(const KZWChar* className) {
    return HeadlessClassRegistrations(className);
}

KZ_API KZWord KZHSend(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return HeadlessSend(HandleValue(w), msg, wParam, lParam);
}

KZ_API KZWord KZHDefWindowProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return PlatDefWindowProc(w, msg, wParam, lParam);
}

KZ_API void KZHFailAllocations(int32_t nth, int32_t persistent) {
    PlatFailAllocations(nth, persistent);
}

KZ_API int32_t KZHLiveAllocations(void) { return PlatLiveAllocations(); }

KZ_API void KZHReset(void) {
    // Windows go first: their WM_DESTROY may still post, set timers or capture, and all of
    // that is then cleared below, the storage of every table with it.
    HeadlessDestroyAllWindows();
    HeadlessReleaseWindowTable();
    HeadlessResetQueue();
    HeadlessResetTimers();
    HeadlessResetInput();
    HeadlessResetKeyboard();
    HeadlessResetActivation();
    HeadlessResetDpi();
    HeadlessResetClock();
    HeadlessReleaseRegionScratch();
    PlatFailAllocations(0, 0);
}

}  // extern "C"
