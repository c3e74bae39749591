// DPI on Windows. The per-monitor calls (Windows 10 1607 and later) are looked up in user32 at
// run time and never imported, so that the library loads on systems without them; there the
// DPI is the display's (GetDeviceCaps), which a system-aware program sees as the system's and an
// unaware one as 96, the system stretching its windows.
#include "dpi.h"
#include "platform/platform.h"

namespace kzw {
namespace {

// DPI_AWARENESS_CONTEXT and its values, which older headers lack.
typedef HANDLE DpiContext;
const DpiContext kPerMonitorV2 = reinterpret_cast<DpiContext>(static_cast<intptr_t>(-4));

typedef UINT(WINAPI* GetDpiForWindowFn)(HWND);
typedef UINT(WINAPI* GetDpiForSystemFn)(void);
typedef BOOL(WINAPI* AdjustWindowRectExForDpiFn)(LPRECT, DWORD, BOOL, DWORD, UINT);
typedef DpiContext(WINAPI* SetThreadDpiAwarenessContextFn)(DpiContext);
typedef DpiContext(WINAPI* GetWindowDpiAwarenessContextFn)(HWND);

struct User32 {
    GetDpiForWindowFn getDpiForWindow = nullptr;
    GetDpiForSystemFn getDpiForSystem = nullptr;
    AdjustWindowRectExForDpiFn adjustWindowRectExForDpi = nullptr;
    SetThreadDpiAwarenessContextFn setThreadDpiAwarenessContext = nullptr;
    GetWindowDpiAwarenessContextFn getWindowDpiAwarenessContext = nullptr;
};

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
    // GetProcAddress answers a generic function pointer; the cast goes through void* as
    // conversions between function pointer types of other signatures warn.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const User32& Calls() {
    static const User32 calls = [] {
        User32 c;
        // user32 is loaded in every process that has windows; this takes no reference.
        HMODULE user32 = GetModuleHandleW(L"user32.dll");
        if (!user32) return c;
        c.getDpiForWindow = Lookup<GetDpiForWindowFn>(user32, "GetDpiForWindow");
        c.getDpiForSystem = Lookup<GetDpiForSystemFn>(user32, "GetDpiForSystem");
        c.adjustWindowRectExForDpi =
            Lookup<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
        c.setThreadDpiAwarenessContext =
            Lookup<SetThreadDpiAwarenessContextFn>(user32, "SetThreadDpiAwarenessContext");
        c.getWindowDpiAwarenessContext =
            Lookup<GetWindowDpiAwarenessContextFn>(user32, "GetWindowDpiAwarenessContext");
        return c;
    }();
    return calls;
}

uint32_t DisplayDpi(HWND window) {
    HDC dc = GetDC(window);
    if (!dc) return kBaseDpi;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(window, dc);
    return dpi > 0 ? static_cast<uint32_t>(dpi) : kBaseDpi;
}

}  // namespace

CreationAwareness::CreationAwareness(KZWindow like) {
    const User32& c = Calls();
    if (!c.setThreadDpiAwarenessContext) return;
    DpiContext wanted = kPerMonitorV2;
    if (like) {
        if (!c.getWindowDpiAwarenessContext) return;
        wanted = c.getWindowDpiAwarenessContext(like);
        if (!wanted) return;
    }
    // Null when the system refuses (a context it does not know): nothing to put back then.
    previous_ = c.setThreadDpiAwarenessContext(wanted);
}

CreationAwareness::~CreationAwareness() {
    if (previous_) Calls().setThreadDpiAwarenessContext(previous_);
}

uint32_t PlatWindowDpi(KZWindow window) {
    const User32& c = Calls();
    if (c.getDpiForWindow) {
        const UINT dpi = window ? c.getDpiForWindow(window) : 0;
        if (dpi) return dpi;
        if (c.getDpiForSystem) return c.getDpiForSystem();
    }
    return DisplayDpi(window);
}

void PlatSetWindowRect(KZWindow window, const KZRect& rect) {
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void PlatSetClientSize(KZWindow window, int32_t width, int32_t height) {
    RECT frame = {0, 0, width, height};
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    const BOOL menu = GetMenu(window) != nullptr;
    // The frame's edges and caption are as wide as the window's DPI makes them.
    const User32& c = Calls();
    if (!c.adjustWindowRectExForDpi ||
        !c.adjustWindowRectExForDpi(&frame, style, menu, exStyle, PlatWindowDpi(window)))
        AdjustWindowRectEx(&frame, style, menu, exStyle);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

KZRect PlatWindowRect(KZWindow window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return KZRect{r.left, r.top, r.right, r.bottom};
}

void PlatSendDpiChanged(KZWindow window, uint32_t dpi, const KZRect& suggested) {
    RECT r = {suggested.left, suggested.top, suggested.right, suggested.bottom};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
}

void PlatSendSize(KZWindow window, int32_t width, int32_t height) {
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

}  // namespace kzw
