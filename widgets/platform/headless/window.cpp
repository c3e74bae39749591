// The window helper on the headless kit: its windows are the kit's host windows.
#include "kzui/headless.h"
#include "platform/platform.h"

namespace kzw {
namespace {

KZWord Procedure(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return FrameProcedure(window, message, wParam, lParam);
}

}  // namespace

KZWindow PlatCreateFrameWindow(const KZWChar*, int32_t width, int32_t height) {
    return KZHCreateWindow(Procedure, 0, 0, width, height);
}

// The kit's windows are shown from their creation.
void PlatShowWindow(KZWindow) {}
void PlatDestroyWindow(KZWindow window) { KZHDestroyWindow(window); }
bool PlatIsWindow(KZWindow window) { return window && KZHIsWindow(window); }

void PlatClientSize(KZWindow window, int32_t* width, int32_t* height) {
    KZHWindowInfo info;
    *width = *height = 0;
    if (!KZHGetWindowInfo(window, &info)) return;
    *width = info.screen.right - info.screen.left;
    *height = info.screen.bottom - info.screen.top;
}

KZWord PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(window, message, wParam, lParam);
}

void PlatTrackMouseLeave(KZWindow window) { KZHTrackMouseLeave(window); }

void PlatCursor(int32_t* x, int32_t* y, uint32_t* time) {
    *x = *y = 0;
    *time = KZHClock();
}

void PlatRunLoop(bool (*)()) { KZHPump(); }
void PlatWake() {}
void PlatPost(KZWindow window, uint32_t message) { KZHPost(window, message, 0, 0); }

}  // namespace kzw
