// Win32 windows: classes, creation and destruction, the default procedure, the cursor,
// timers, capture and client-to-screen conversion. Each call forwards to user32; the only
// additions are answers of 0 / null for null arguments that user32 would dereference.
#include <windows.h>

#include "platform/platform.h"

static_assert(sizeof(KZWindow) == sizeof(HWND), "KZWindow is HWND");

uint16_t PlatRegisterClass(const PlatWndClass* cls) {
    if (!cls || !cls->className || !cls->proc) return 0;
    // Everything the library does not set stays zero: no class or window extra bytes, no
    // icon, no background brush, no menu.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = cls->style;
    // KZWndProc is WNDPROC with the fixed-width spellings of its types (int vs long only).
    wc.lpfnWndProc = reinterpret_cast<WNDPROC>(cls->proc);
    wc.hInstance = static_cast<HINSTANCE>(cls->instance);
    wc.hCursor = static_cast<HCURSOR>(cls->cursor);
    wc.lpszClassName = cls->className;
    return RegisterClassExW(&wc);
}

void* PlatLoadArrowCursor(void) { return LoadCursorW(nullptr, IDC_ARROW); }

KZWindow PlatCreateWindow(uint32_t exStyle, const KZWChar* className, const KZWChar* title,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                          KZWindow parent, void* instance) {
    if (!className) return nullptr;
    return CreateWindowExW(exStyle, className, title, style, x, y, width, height, parent, nullptr,
                           static_cast<HINSTANCE>(instance), nullptr);
}

int32_t PlatDestroyWindow(KZWindow window) { return DestroyWindow(window) ? 1 : 0; }

intptr_t PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

uintptr_t PlatSetTimer(KZWindow window, uintptr_t id, uint32_t periodMs) {
    return SetTimer(window, id, periodMs, nullptr);
}

int32_t PlatKillTimer(KZWindow window, uintptr_t id) { return KillTimer(window, id) ? 1 : 0; }

KZWindow PlatSetCapture(KZWindow window) { return SetCapture(window); }

int32_t PlatReleaseCapture(void) { return ReleaseCapture() ? 1 : 0; }

int32_t PlatGetCursorPos(KZPoint* out) {
    if (!out) return 0;
    return GetCursorPos(reinterpret_cast<POINT*>(out)) ? 1 : 0;
}

int32_t PlatClientToScreen(KZWindow window, KZPoint* point) {
    if (!point) return 0;
    return ClientToScreen(window, reinterpret_cast<POINT*>(point)) ? 1 : 0;
}
