// The headless platform keeps no pixels: each window's picture is bound to it, and the canvas
// paints into it whenever the library paints the window, as a real window's surface would be.
#include "demo_window.h"

#include <stdio.h>

#include <string>

#include "kzui/headless.h"

namespace kzdemo {

const bool kDemoInteractive = false;

namespace {

KZWord Procedure(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return HostWindowMessage(window, message, wParam, lParam);
}

intptr_t Pack(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | (x & 0xFFFF));
}

}  // namespace

DemoWindow::DemoWindow(int width, int height, int, int, bool) : owned_(true) {
    // The kit's windows keep the size they are made with; WM_SIZE tells the host the size it
    // uses, which is at most this one.
    window_ = KZHCreateWindow(Procedure, 0, 0, width, height);
    picture_ = KZWCreatePicture(width, height);
    if (window_) KZWBindPicture(window_, picture_);
}

DemoWindow::DemoWindow(KZWindow window, int, int) : window_(window) {}

DemoWindow::~DemoWindow() {
    if (picture_) KZWBindPicture(window_, nullptr);
    KZWDestroyPicture(picture_);
    if (owned_ && window_) KZHDestroyWindow(window_);
}

bool DemoWindow::Capture() { return picture() != nullptr; }

void DemoMouse(KZWindow window, uint32_t message, int x, int y) { KZHMouse(window, message, x, y); }

KZWord DemoSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return KZHSend(window, message, wParam, lParam);
}

void DemoWheel(KZWindow window, int x, int y, int delta) {
    KZHPost(window, 0x020A, static_cast<uintptr_t>(static_cast<uint32_t>(delta & 0xFFFF) << 16),
            Pack(x, y));
}

void DemoResize(KZWindow window, int width, int height) {
    KZHSend(window, 0x0005, 0, Pack(width, height));
}

void DemoSendClientSize(KZWindow window) {
    KZHWindowInfo info;
    if (!KZHGetWindowInfo(window, &info)) return;
    DemoResize(window, info.screen.right - info.screen.left, info.screen.bottom - info.screen.top);
}

void DemoPump() { KZHPump(); }

bool DemoLoop(void (*)(void*), void*) {
    fprintf(stderr, "kzui_demo: the headless platform has no screen; the script runs instead\n");
    return false;
}

KZWord DemoDefaultProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(window, message, wParam, lParam);
}

}  // namespace kzdemo
