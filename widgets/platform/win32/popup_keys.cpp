// Keys of a pop-up window on Windows. The core makes the pop-up's window with its own
// procedure, which hands no key on; once a pop-up is active the system sends its keys there.
// The window is subclassed: key, character, focus and input-method messages go through the
// keyboard (as the frames' do), everything goes on to the core's procedure.
#include <algorithm>
#include <vector>

#include "accessible.h"
#include "keyboard.h"
#include "platform/keyboard_platform.h"

namespace kzw {
namespace {

struct Subclassed {
    HWND window;
    WNDPROC original;
};

std::vector<Subclassed>& Windows() {
    static std::vector<Subclassed> windows;
    return windows;
}

LRESULT CALLBACK PopupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& windows = Windows();
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [window](const Subclassed& s) { return s.window == window; });
    if (it == windows.end()) return DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC original = it->original;
    if (message == WM_NCDESTROY) {
        windows.erase(it);
        ForgetFocusMemory(window);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProcW(original, window, message, wParam, lParam);
    }
    KZWord answer = 0;
    if (message == WM_DESTROY) AccessiblePopup(window, false);
    if (AccessibleMessage(window, message, wParam, lParam, &answer)) return answer;
    if (message != WM_TIMER) {
        if (KeyboardMessage(window, message, wParam, lParam, &answer)) return answer;
    }
    return CallWindowProcW(original, window, message, wParam, lParam);
}

}  // namespace

void PlatRouteKeysOf(KZWindow window) {
    if (!window || !IsWindow(window)) return;
    auto& windows = Windows();
    if (std::any_of(windows.begin(), windows.end(),
                    [window](const Subclassed& s) { return s.window == window; }))
        return;
    const WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    if (!original) return;
    windows.push_back(Subclassed{window, original});
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProcedure));
}

}  // namespace kzw
