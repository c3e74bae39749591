// The global slots as the library reaches them from inside: the quiet clear that an element's
// destruction uses, and the state callback behind ELEM_QUERY_STATE. The exported functions
// (KZUIGetGValue, KZUISetGValue, ...) are declared in kzui.h.
#pragma once

#include "kzui/kzui.h"

// Stores null in the slot and does nothing else: no notification, no slot callback, no
// capture release. For an element that is being destroyed, so nothing may reach it any more.
// An index outside 0..6 is ignored.
void ClearGValueQuiet(int32_t index);

// Calls the installed state callback with (element, a, b, 0) and answers its result; 0 when
// none is installed.
KZWord CallStateCallback(Handle* element, KZWord a, KZWord b);
