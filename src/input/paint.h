// The paint dispatch, as event dispatch reaches it.
#pragma once

#include "kzui/kzui.h"

// Paints the window named by the paint event between BeginPaint and EndPaint, with the paint
// window slot cleared before and after. The event pointer must hold an event.
void DispatchPaint(UiEvent** event);
