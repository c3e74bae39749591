// The window helper's windows on Windows: a class of its own with double clicks, a frame
// around the client size asked for, TrackMouseEvent for the pointer leaving.
#include "platform/platform.h"
#include "text.h"

namespace kzw {
namespace {

const wchar_t kClass[] = L"KZW_FRAMEWNDCLS";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return FrameProcedure(window, message, wParam, lParam);
}

bool RegisterFrameClass() {
    WNDCLASSEXW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kClass, &wc)) return true;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    // No background brush: every pixel of the client area is the canvas's, so a resize does
    // not flash the erased background before the paint.
    return RegisterClassExW(&wc) != 0;
}

}  // namespace

KZWindow PlatCreateFrameWindow(const KZWChar* title, int32_t width, int32_t height) {
    if (!RegisterFrameClass()) return nullptr;
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    return CreateWindowExW(0, kClass, title ? title : L"", WS_OVERLAPPEDWINDOW,
                           CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

void PlatShowWindow(KZWindow window) { ShowWindow(window, SW_SHOW); }
void PlatDestroyWindow(KZWindow window) { DestroyWindow(window); }
bool PlatIsWindow(KZWindow window) { return window && IsWindow(window); }

void PlatClientSize(KZWindow window, int32_t* width, int32_t* height) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
}

KZWord PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // WM_ERASEBKGND: nothing to erase (see RegisterFrameClass); the paint covers it all.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

void PlatTrackMouseLeave(KZWindow window) {
    TRACKMOUSEEVENT track;
    ZeroMemory(&track, sizeof(track));
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    TrackMouseEvent(&track);
}

void PlatCursor(int32_t* x, int32_t* y, uint32_t* time) {
    POINT p = {0, 0};
    GetCursorPos(&p);
    *x = p.x;
    *y = p.y;
    *time = GetTickCount();
}

void PlatRunLoop(bool (*done)()) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PlatPost(KZWindow window, uint32_t message) { PostMessageW(window, message, 0, 0); }

void PlatWake() { PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0); }

KZWord PlatSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

KZPoint PlatClientOrigin(KZWindow window) {
    POINT p = {0, 0};
    return window && ClientToScreen(window, &p) ? KZPoint{p.x, p.y} : KZPoint{0, 0};
}

FILE* PlatOpenFile(const KZWChar* path, const char* mode) {
    const std::basic_string<KZWChar> wide = Widen(mode);
    return _wfopen(path, wide.c_str());
}

const char* PlatDefaultFontFace() { return "Tahoma"; }

}  // namespace kzw
