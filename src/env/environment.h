// Library-internal access to an environment, for the slots, the UI manager, loading, the
// pop-ups and mouse dispatch. Every function checks the class: a handle that is not an
// environment (or null) answers null / does nothing.
#pragma once

#include "kzui/kzui.h"

// The window the environment shows in; null until it is registered under one.
KZWindow GetEnvWindow(Handle* environment);
// Stores the window field; only RegisterEnv / UnregisterEnv write it.
void SetEnvWindow(Handle* environment, KZWindow window);
// The environment's canvas (borrowed); null when the host registered no canvas class.
Handle* GetEnvCanvas(Handle* environment);
// The element under a point in the window's client coordinates: the last drawn of the shown,
// enabled elements whose hit test takes the point; null for none (or a null point).
Handle* FindElementAt(Handle* environment, const KZPoint* point);
