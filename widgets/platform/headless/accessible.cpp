// The headless window system has no assistive technology to tell: the tree is read through
// the flat queries of widgets.h instead.
#include "accessible.h"

namespace kzw {

void PlatAccessibleEvent(Handle*, int32_t, AccessibleChange) {}

}  // namespace kzw
