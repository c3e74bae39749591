// Win32 tick count: milliseconds since the system started, wrapping after 49.7 days.
#include <windows.h>

#include "platform/platform.h"

uint32_t PlatGetTickCount(void) { return GetTickCount(); }
