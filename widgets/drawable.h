// Drawables: the objects widgets attach, handed to the canvas by the environment. Each is
// listed as kind 0 (handed to the canvas, moved by ATT_OFFSET deltas when its element moves)
// and as kind 2 (placed when a scale lays the element out anew, which sends no deltas, and
// clipped with the element). A drawable holds its element's top-left corner in window
// coordinates; its size is the element's, read when it is drawn. It holds a reference to the
// looks of its environment, so that any canvas it is handed to draws it with them.
#pragma once

#include "kzui/kzui.h"
#include "look.h"
#include "painter.h"

namespace kzw {

enum Shape : int32_t {
    SHAPE_BOX,          // the whole rectangle, filled and framed
    SHAPE_TEXT,         // the text over the whole rectangle
    SHAPE_SQUARE,       // a check box's square at the left edge
    SHAPE_MARK,         // the tick inside that square
    SHAPE_SQUARE_TEXT,  // the text right of that square
    SHAPE_CUSTOM,       // drawn by its widget's kind (WidgetKind::paint)
    // The keyboard's (keyboard.h): drawn by DrawKeyboardPart.
    SHAPE_FOCUS_RING,   // a frame inside the rectangle while its widget has the focus
    SHAPE_ACCESS_LINE,  // the line under the access key of its widget's text
    SHAPE_FIELD,        // a text field's text, selection and caret
};

struct DrawableData {
    Handle* owner;     // borrowed; the owning widget clears it before it lets go of the drawable
    Handle* look;      // one reference (KZW_TYPE_LOOK), or null for the built-in looks
    char* text;        // owned (malloc), UTF-8, or null
    KZPoint origin;    // the owner's top-left corner in window coordinates
    KZPoint relative;  // the origin relative to the owner, as ELEM_MAKE_RELATIVE made it
    KZRect clip;       // the owner's clip rectangle, valid when clipped is set
    int32_t clipped;
    int32_t shape;
    int32_t role;
    int32_t frameRole;  // the colour of a box's frame (ROLE_FRAME unless a widget says)
    int32_t hidden;
    TextAlign align;
};

int32_t RegisterDrawableClass();
// A new drawable of owner at owner's current absolute position, drawn with look (borrowed,
// retained by the drawable; null for the built-in looks); one reference, or null.
Handle* CreateDrawable(Handle* owner, Shape shape, Role role, Handle* look);
DrawableData* Drawable(Handle* drawable);
// Replaces the drawable's text; false (text unchanged) when memory runs out.
bool SetDrawableText(Handle* drawable, const char* utf8);
// The rectangle drawable covers now, in window coordinates.
KZRect DrawableRect(Handle* drawable);
// Draws within paint (window coordinates) and the owner's clip rectangle.
void Draw(Handle* drawable, Painter* painter, const KZRect& paint);

// Bumped whenever a drawable or a widget may have moved or changed size: a canvas's spatial
// index built at an older count is stale.
uint32_t GeometryEpoch();
void GeometryChanged();

}  // namespace kzw
