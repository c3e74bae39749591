// The window helper on the headless kit: its windows are the kit's host windows.
#include "kzui/headless.h"
#include "platform/platform.h"
#include "text.h"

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

KZWord PlatSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return KZHSend(window, message, wParam, lParam);
}

KZPoint PlatClientOrigin(KZWindow window) {
    KZHWindowInfo info;
    return window && KZHGetWindowInfo(window, &info) ? info.clientOrigin : KZPoint{0, 0};
}

// Paths are handed to the C library in UTF-8, as the kit's own files are opened.
FILE* PlatOpenFile(const KZWChar* path, const char* mode) { return fopen(Narrow(path).c_str(), mode); }

const char* PlatDefaultFontFace() { return "Sans"; }

}  // namespace kzw
