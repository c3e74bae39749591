// Real windows: the host's window class, input sent as the window system would deliver it,
// the queue pumped, and the pixels read back from the window with BitBlt.
#include <stdio.h>

#include <string>

#include "demo_window.h"

namespace kzdemo {

const bool kDemoInteractive = true;

namespace {

const wchar_t kClass[] = L"kzui_demo_window";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return HostWindowMessage(window, message, wParam, lParam);
}

void RegisterHostClass() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

DemoWindow::DemoWindow(int width, int height, int clientWidth, int clientHeight, bool framed)
    : owned_(true) {
    RegisterHostClass();
    if (framed) {
        RECT frame = {0, 0, clientWidth, clientHeight};
        AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
        window_ = CreateWindowExW(0, kClass, L"kzui sample host", WS_OVERLAPPEDWINDOW,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        if (window_) {
            SetWindowLongPtrW(window_, GWLP_USERDATA, 1);  // closing it ends the program
            // The program is per-monitor DPI aware (its manifest): the window opens at the
            // design size times its monitor's factor, before it is shown, and its picture is
            // as much larger; the library draws the looks at that factor.
            const int dpi = static_cast<int>(KZWGetWindowDpi(window_));
            if (dpi != 96) {
                RECT outer, client;
                GetWindowRect(window_, &outer);
                GetClientRect(window_, &client);
                SetWindowPos(window_, nullptr, 0, 0,
                             MulDiv(clientWidth, dpi, 96) + (outer.right - outer.left) - client.right,
                             MulDiv(clientHeight, dpi, 96) + (outer.bottom - outer.top) - client.bottom,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                width = MulDiv(width, dpi, 96);
                height = MulDiv(height, dpi, 96);
            }
            ShowWindow(window_, SW_SHOW);
        }
    } else {
        // No frame: the client area is the whole window, so the scripted sizes are client sizes.
        // The script moves the pointer itself: wherever a program before it left the real one,
        // it is parked beyond the window first, so that nothing is hovered before the script
        // says so (a window appearing under the pointer hears a mouse move).
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        window_ =
            CreateWindowExW(0, kClass, L"kzui demo", WS_POPUP | WS_VISIBLE, 0, 0, clientWidth,
                            clientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // The library paints the window into this picture and copies it to the window in one
    // step: the picture is what the window shows.
    picture_ = KZWCreatePicture(width, height);
    if (window_) KZWBindPicture(window_, picture_);
}

DemoWindow::DemoWindow(KZWindow window, int, int) : window_(window) {}

DemoWindow::~DemoWindow() {
    if (picture_ && window_) KZWBindPicture(window_, nullptr);
    if (owned_ && window_) DestroyWindow(window_);
    KZWDestroyPicture(picture_);
}

bool DemoWindow::Capture() {
    UpdateWindow(window_);
    return picture() != nullptr;
}

void DemoMouse(KZWindow window, uint32_t message, int x, int y) {
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
    SendMessageW(window, message, keys, MAKELPARAM(x, y));
}

KZWord DemoSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

void DemoWheel(KZWindow window, int x, int y, int delta) {
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
}

void DemoResize(KZWindow window, int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window whose size did not change hears nothing; the host lays it out all the same.
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

void DemoPump() {
    MSG msg;
    // Bounded: the library's timer window ticks every 10 ms for as long as it is asked.
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

KZWord DemoDefaultProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_DESTROY && GetWindowLongPtrW(window, GWLP_USERDATA) == 1) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

void DemoSendClientSize(KZWindow window) {
    RECT client;
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

bool DemoLoop(void (*afterEach)(void*), void* context) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        afterEach(context);
    }
    return true;
}

}  // namespace kzdemo
