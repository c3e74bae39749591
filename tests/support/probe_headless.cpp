// The conformance probe on the headless platform: the host kit, with virtual time.
#ifndef _WIN32
#include "kzui/headless.h"
#include "platform/headless/window_system.h"
#include "support/probe.h"

namespace {

// Windows the probe created, for ProbeReset; a dead handle in the list is harmless.
KZWindow gWindows[256];
int gWindowCount = 0;

}  // namespace

KZWindow ProbeCreateWindow(ProbeProc proc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (gWindowCount == 256) return nullptr;
    KZWindow w = KZHCreateWindow(proc, x, y, width, height);
    if (w) gWindows[gWindowCount++] = w;
    return w;
}

intptr_t ProbeDefProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

int32_t ProbeIsWindow(KZWindow w) { return KZHIsWindow(w); }

int32_t ProbePost(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHPost(w, msg, wParam, lParam);
}

int32_t ProbePump(void) { return KZHPump(); }

void ProbeWait(uint32_t ms) {
    // One millisecond at a time, pumping between, as a loop on the real clock would see it:
    // a 10 ms timer fires about five times in 50 ms rather than once.
    KZHPump();
    for (uint32_t i = 0; i < ms; ++i) {
        KZHAdvanceClock(1);
        KZHPump();
    }
}

KZWindow ProbeGetCapture(void) { return KZHGetCapture(); }

int32_t ProbeGetUpdateRect(KZWindow w, KZRect* out) { return KZHGetUpdateRect(w, out); }

int32_t ProbeResize(KZWindow w, int32_t width, int32_t height) {
    return KZHResizeWindow(w, width, height);
}

int32_t ProbeClientSize(KZWindow w, KZSize* out) {
    KZHWindowInfo info;
    if (!out || !KZHGetWindowInfo(w, &info)) return 0;
    *out = KZSize{info.screen.right - info.screen.left, info.screen.bottom - info.screen.top};
    return 1;
}

void ProbeClick(KZWindow w, int32_t x, int32_t y) {
    KZHMouse(w, KZ_WM_LBUTTONDOWN, x, y);
    KZHMouse(w, KZ_WM_LBUTTONUP, x, y);
}

void ProbeKey(uint32_t vk, int32_t down) { KZHKey(down ? KZ_WM_KEYDOWN : KZ_WM_KEYUP, vk); }

KZWindow ProbeActiveWindow(void) { return KZHGetActiveWindow(); }

KZWindow ProbeFocus(void) { return KZHGetFocus(); }

int16_t ProbeKeyState(uint32_t vk) { return KZHGetKeyState(vk); }

void ProbeReset(void) {
    for (int i = 0; i < gWindowCount; ++i)
        if (KZHIsWindow(gWindows[i])) KZHDestroyWindow(gWindows[i]);
    gWindowCount = 0;
    HeadlessResetQueue();  // dropped, not dispatched
}

#endif  // !_WIN32
