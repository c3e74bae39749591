// The host kit's window functions, state queries, reset and allocation controls (the
// queue, timer, paint, capture, region and clock parts live beside their mechanisms).
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

const KZWChar kHostClass[] = u"KZH_HOSTWNDCLS";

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
    // that is then cleared below.
    HeadlessDestroyAllWindows();
    HeadlessResetQueue();
    HeadlessResetTimers();
    HeadlessResetInput();
    HeadlessResetActivation();
    HeadlessResetClock();
    PlatFailAllocations(0, 0);
}

}  // extern "C"
