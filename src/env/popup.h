// The pop-up chain as the rest of the library reaches it directly: event translation asks
// whether a window is a pop-up's, and an element's destruction forgets it as an owner.
#pragma once

#include "kzui/kzui.h"

// 1 when the window is the window of a pop-up environment in the chain, else 0.
int32_t IsPopupWindow(KZWindow window);
// Clears element as the owner of every pop-up environment that names it.
void ForgetPopupOwner(Handle* element);
