// Internals shared by the files of the headless window system (not a public interface).
#pragma once

#include "platform/platform.h"

void HeadlessResetClock();
