// The canvas (TYPE_CANVAS): the drawables of one environment's tree, drawn in the order the
// environment handed them over, so that later (inner, higher) elements lie on top. A spatial
// index over the drawables' rectangles lets a paint of a small region touch only the
// drawables it intersects.
#pragma once

#include "kzui/kzui.h"
#include "look.h"

namespace kzw {

int32_t RegisterCanvasClass();
int32_t CanvasDrawableCount(Handle* canvas);
// The look object of a canvas (borrowed), or null for the built-in looks.
Handle* CanvasLook(Handle* canvas);
// Gives a canvas the looks of lookObject (retained), as a pop-up's canvas takes its owner's.
void SetCanvasLook(Handle* canvas, Handle* lookObject);
// The looks a canvas draws with: its own, or the built-in ones.
const Look& CanvasLookOrDefault(Handle* canvas);
// The drawables the last paint of canvas drew (for tests of the index).
int32_t CanvasLastDrawn(Handle* canvas);

}  // namespace kzw
