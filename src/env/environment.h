// Library-internal access to an environment's data, for the slots, the UI manager and the
// pop-ups. A handle that is not an environment (or null) answers null.
#pragma once

#include "kzui/kzui.h"

KZWindow GetEnvWindow(Handle* environment);
