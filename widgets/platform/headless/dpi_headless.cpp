// DPI on the headless kit: each window has the DPI the kit gives it (KZHSetSystemDpi for new
// windows, KZHSetWindowDpi afterwards); its windows have no frame, so their screen rectangle is
// their client area.
#include "dpi.h"
#include "kzui/headless.h"
#include "platform/platform.h"

namespace kzw {

// The kit's windows take the system DPI of their creation (a child its parent's): nothing to say.
CreationAwareness::CreationAwareness(KZWindow) {}
CreationAwareness::~CreationAwareness() {}

uint32_t PlatWindowDpi(KZWindow window) { return KZHGetWindowDpi(window); }

// The kit keeps a window's origin: the suggested rectangle it sends starts there as well.
void PlatSetWindowRect(KZWindow window, const KZRect& rect) {
    KZHResizeWindow(window, rect.right - rect.left, rect.bottom - rect.top);
}

void PlatSetClientSize(KZWindow window, int32_t width, int32_t height) {
    KZHResizeWindow(window, width, height);
}

KZRect PlatWindowRect(KZWindow window) {
    KZHWindowInfo info;
    if (!KZHGetWindowInfo(window, &info)) return KZRect{0, 0, 0, 0};
    return info.screen;
}

void PlatSendDpiChanged(KZWindow window, uint32_t dpi, const KZRect& suggested) {
    KZHSend(window, KZ_WM_DPICHANGED, static_cast<uintptr_t>(dpi | (dpi << 16)),
            reinterpret_cast<intptr_t>(&suggested));
}

void PlatSendSize(KZWindow window, int32_t width, int32_t height) {
    KZHSend(window, KZ_WM_SIZE, KZ_SIZE_RESTORED,
            static_cast<intptr_t>((width & 0xFFFF) | ((height & 0xFFFF) << 16)));
}

}  // namespace kzw
