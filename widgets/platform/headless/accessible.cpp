// The headless window system has no assistive technology to tell or to answer: the tree is
// read through the flat queries of widgets.h instead.
#include "accessible.h"

namespace kzw {

void PlatAccessibleEvent(Handle*, int32_t, AccessibleChange) {}
void PlatAccessiblePopup(KZWindow, bool) {}
bool AccessibleMessage(KZWindow, uint32_t, uintptr_t, intptr_t, KZWord*) { return false; }
void ForgetAccessibleObjects(KZWindow) {}

}  // namespace kzw
