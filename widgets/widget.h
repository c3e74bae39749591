// What every widget class shares: its data, its class record and the hooks that make it a
// panel, a label, a button, a check box or a list. The message procedure they share
// (widget.cpp) reads the widget's own layout keys, lists its drawables, tells the trace hook
// what it is told and hands everything else to the element (or catalog) procedure it inherits.
//
// A widget reads its own keys first; the first key that is not its own hands the rest of the
// block to the element (or, for the list, the catalog), so `butn { text { OK } name { ok }
// size { x { 80 } y { 24 } } }` is a button named ok reading OK. With an "elem" block for the
// element's attributes its own keys may stand anywhere around that block.
#pragma once

#include <stdint.h>

#include "kzui/widgets.h"
#include "drawable.h"
#include "look.h"

namespace kzw {

constexpr int32_t kMaxDrawables = 6;

struct WidgetData {
    Handle* drawables[kMaxDrawables];  // one reference each; their owner is this widget
    int32_t count;
    char* text;       // owned (malloc), UTF-8, or null
    int32_t checked;  // check box: 0 or 1
    int32_t step;     // list: the row pitch in design units
    int32_t scroll;   // list: rows scrolled away at the top
    int32_t pressed;  // button, check box: a left press began on it
    int32_t align;    // label: KZW_ALIGN_*
    KZWCallback callback;
    void* user;
    // The keyboard's (keyboard.h): the place in the Tab order (-1 out, 0 the layout's), a
    // button's role, and a text field's state (owned).
    int32_t tabOrder;
    int32_t keyRole;
    void* field;
};

// Own keys; values name the key for ReadOwnValue.
enum OwnKey : int32_t { KEY_ELEM = 1, KEY_TEXT, KEY_TICK, KEY_STEP, KEY_ALIGN };

struct WidgetKind {
    KZTypeId type;
    KZTypeId parent;
    const KeyTableRow* keys;  // ORDER: sorted by key, as READ_LOOKUP searches by halving
    int32_t keyCount;
    const char* const* keyNames;  // the own keys as KZWClassInfo lists them ("elem" left out)
    int32_t keyNameCount;
    void (*attach)(Handle* self, WidgetData* d, Handle* look);  // the drawables, after a load
    void (*clicked)(Handle* self, WidgetData* d);               // a press and release on it
    void (*restyle)(Handle* self, WidgetData* d);               // flags may have changed
};

// The kinds, in registration order (panel, label, button, check box, list).
int32_t WidgetKindCount();
const WidgetKind& WidgetKindAt(int32_t index);
// The kind and data of a widget of this library, or null.
const WidgetKind* KindOf(Handle* widget);
WidgetData* WidgetOf(Handle* widget);

// For the kinds' hooks.
Handle* AttachDrawable(WidgetData* d, Handle* drawable);
Handle* AttachText(Handle* self, WidgetData* d, Shape shape, TextAlign align, Handle* look);
void Invalidate(Handle* self);
// Tells the widget's callbacks (the library's and the element's) event with value.
void Tell(Handle* self, int32_t event, int32_t value);
// The drawable at index of a widget's data, or null.
DrawableData* DrawableAt(WidgetData* d, int32_t index);
// The role a box of this widget shows for its flags (hover, pressed, disabled).
Role ButtonRole(Handle* self);

// The kinds (one file each).
const WidgetKind& PanelKind();
const WidgetKind& LabelKind();
const WidgetKind& ButtonKind();
const WidgetKind& CheckBoxKind();
const WidgetKind& ListKind();
const WidgetKind& TextFieldKind();

// Lists (list.cpp).
int32_t ScrollList(Handle* list, int32_t rows);
void ApplyListView(Handle* list, WidgetData* d);

}  // namespace kzw
