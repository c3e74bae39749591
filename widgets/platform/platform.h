// The window system as the window helper uses it: top-level windows with the helper's own
// procedure, their client size, the default procedure, pointer-leave tracking, the cursor
// and the message loop. win32/ forwards to the operating system; headless/ to the kit.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "kzui/kzui.h"

namespace kzw {

// The helper's procedure for its windows (window.cpp).
KZWord FrameProcedure(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A top-level window whose client area is width x height, with double clicks, whose
// procedure is FrameProcedure, not shown until PlatShowWindow. Null when it cannot be made.
KZWindow PlatCreateFrameWindow(const KZWChar* title, int32_t width, int32_t height);
void PlatShowWindow(KZWindow window);
void PlatDestroyWindow(KZWindow window);
bool PlatIsWindow(KZWindow window);
void PlatClientSize(KZWindow window, int32_t* width, int32_t* height);
KZWord PlatDefWindowProc(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Asks for one WM_MOUSELEAVE when the pointer leaves the window's client area.
void PlatTrackMouseLeave(KZWindow window);
// The cursor's screen position and the message time, for the core's UiMessage.
void PlatCursor(int32_t* x, int32_t* y, uint32_t* time);
// Delivers messages until done() answers true after one; the headless platform delivers what
// waits and returns.
void PlatRunLoop(bool (*done)());
// Posts a message to a window (the platform's PostMessage).
void PlatPost(KZWindow window, uint32_t message);
// Wakes PlatRunLoop so that it asks done() again.
void PlatWake();
// Sends a message to a window's procedure at once (the platform's SendMessage).
KZWord PlatSend(KZWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The screen point of the window's client origin; (0, 0) for no window.
KZPoint PlatClientOrigin(KZWindow window);
// A file by wide path, as fopen opens one by name.
FILE* PlatOpenFile(const KZWChar* path, const char* mode);
// The font face of the built-in looks: the platform's own dialog face.
const char* PlatDefaultFontFace();

}  // namespace kzw
