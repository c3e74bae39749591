// The procedure of the library's own window classes (the hidden timer window, pop-up windows),
// and their registration.
#pragma once

#include "kzui/kzui.h"

// Translates the message, dispatches the event and ends its use; 0 for WM_PAINT, the default
// procedure's answer for everything else.
intptr_t KZ_WINAPI LibraryWindowProc(KZWindow window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

// Registers a class of the library's own windows under the name: LibraryWindowProc as its
// procedure, redrawn whole when resized, the arrow cursor, this module's instance. The atom;
// 0 when the registration failed, a class of that name being registered already among the
// reasons. The caller keeps the atom: a class stays registered for the rest of the process.
uint16_t RegisterLibraryWindowClass(const KZWChar* className);
