// The MSAA side of the accessible tree on Windows: the window messages it answers and the
// child ids that events tell (accessible_msaa.cpp, win_events.cpp).
#pragma once

#include <windows.h>

#include "accessible.h"

namespace kzw {

// Child ids from this on name objects that events were told about, for AccessibleObjectFromEvent.
constexpr LONG kEventIdBase = 0x40000000;
// The object an event id names in window, or false.
bool EventObject(LONG id, KZWindow window, AccessibleRef* out);
// Lets the event ids of window go (all windows: null).
void ForgetEventObjects(KZWindow window);

}  // namespace kzw
