// The sample canvas class (TYPE_CANVAS).
#pragma once

#include "kzui/kzui.h"
#include "look.h"

namespace kzsample {

int32_t RegisterCanvasClass();
int32_t CanvasDrawableCount(Handle* canvas);
// The looks a new canvas starts with: those of the ".kzi" file loaded last.
const Look& CurrentLook();

}  // namespace kzsample
