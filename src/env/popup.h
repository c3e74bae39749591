// The pop-up chain as the rest of the library reaches it directly: event translation asks
// whether a window is a pop-up's, the library's window procedure reports a pop-up window's
// destruction, and an element's destruction forgets it as an owner.
#pragma once

#include "kzui/kzui.h"

// 1 when the window is the window of a pop-up environment in the chain, else 0.
int32_t IsPopupWindow(KZWindow window);
// A pop-up window is being destroyed (WM_DESTROY) by anybody but its pop-up's release: the
// default procedure's answer to WM_CLOSE, a host's DestroyWindow, its owner window's
// destruction. Every pop-up environment in the chain with that window closes now as its
// release would close it: it leaves the chain, forgets its owner, lets its canvas, tree and
// region go and is unregistered, so that its window field is null. The object stays for
// whoever holds it; their last release frees the rest and destroys no window.
void ClosePopupsOfDyingWindow(KZWindow window);
// Clears element as the owner of every pop-up environment that names it, closed ones included.
void ForgetPopupOwner(Handle* element);
// The last shut-down frees every handle without finishing it: the chains, which would name
// them, start empty again.
void ForgetPopupChains();
