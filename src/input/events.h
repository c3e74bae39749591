// The procedure of the library's own window classes (the hidden timer window, pop-up windows).
#pragma once

#include "kzui/kzui.h"

// Translates the message, dispatches the event and ends its use; 0 for WM_PAINT, the default
// procedure's answer for everything else.
intptr_t KZ_WINAPI LibraryWindowProc(KZWindow window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);
