// The demo's few platform steps: its windows, their pictures, input and the message pump.
// demo_window_headless.cpp drives the headless platform's host kit; demo_window_win32.cpp
// real windows, read back through GDI.
#pragma once

#include "kzui/widgets.h"

namespace kzdemo {

class DemoWindow {
public:
    // The host's main window, able to grow to width x height; its client area starts at
    // clientWidth x clientHeight.
    // framed: a top-level window with a frame, whose closing ends the program.
    DemoWindow(int width, int height, int clientWidth, int clientHeight, bool framed = false);
    // A window the library made (a pop-up's), width x height; the library destroys it.
    DemoWindow(KZWindow window, int width, int height);
    ~DemoWindow();
    DemoWindow(const DemoWindow&) = delete;
    DemoWindow& operator=(const DemoWindow&) = delete;
    KZWindow window() const { return window_; }
    // What the window shows: its own picture, or the one the library bound to a pop-up's.
    KZWPicture* picture() const { return picture_ ? picture_ : KZWWindowPicture(window_); }
    // Brings the picture up to date with the window's pixels.
    bool Capture();

private:
    KZWindow window_ = nullptr;
    bool owned_ = false;
    KZWPicture* picture_ = nullptr;  // the host's own window's, bound to it
};

// Whether the demo opens the layout in a window of its own unless told --script: only where
// it has a screen to show it on.
extern const bool kDemoInteractive;

void DemoMouse(KZWindow window, uint32_t message, int x, int y);
// Sends a message to a window and answers its procedure's answer.
KZWord DemoSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void DemoWheel(KZWindow window, int x, int y, int delta);
// Gives the window a new client size; the host hears of it as WM_SIZE.
void DemoResize(KZWindow window, int width, int height);
// Tells the host the window's client size, as WM_SIZE.
void DemoSendClientSize(KZWindow window);
// Delivers every message waiting, paints included.
void DemoPump();
// Runs the message loop until the program's window is closed, calling afterEach after every
// message. False where there is no screen to run on.
bool DemoLoop(void (*afterEach)(void*), void* context);
KZWord DemoDefaultProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The host's window procedure (script.cpp): its own steps, then the widget library's.
KZWord HostWindowMessage(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace kzdemo
