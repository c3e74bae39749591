// The process-wide UI manager as the rest of the library reaches it directly: creation and
// destruction from the library lifetime, tick subscription from the element class.
#pragma once

#include "kzui/kzui.h"

// Creates the manager if none exists (KZInit). A failed creation leaves the manager absent,
// and every operation then does nothing.
void CreateUiManager();
// Destroys the manager if one exists (the last KZUninit, process detach).
void DestroyUiManager();
bool UiManagerExists();

// Idle-tick subscribers; handles are borrowed.
void AddTimerSubscriber(Handle* element);
void RemoveTimerSubscriber(Handle* element);
