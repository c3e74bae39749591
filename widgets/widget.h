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
// A value key the layout did not give (each kind's attach sets its own default).
constexpr int32_t kUnset = INT32_MIN;

// Everything a widget owns on the heap is malloc'd, so that a body made private (copy-on-write)
// can duplicate it and finish can free it whatever the kind (widget.cpp).
struct WidgetData {
    Handle* drawables[kMaxDrawables];  // one reference each; their owner is this widget
    int32_t count;
    char* text;       // owned, UTF-8, or null
    int32_t checked;  // check box, radio button: 0 or 1
    int32_t step;     // list, rows: the row pitch in design units; slider: a click's step
    int32_t scroll;   // list, rows: rows scrolled away at the top
    int32_t pressed;  // button, check box: a left press began on it
    int32_t align;    // label: KZW_ALIGN_*
    int32_t value, minimum, maximum;  // slider, progress bar, radio group, drop-down
    int32_t role;     // button: KZW_ROLE_*
    int32_t dragging; // slider: the thumb is held
    int32_t multi;    // rows: many rows may be selected
    int32_t rows;     // rows: how many the host has
    KZWRowText rowText;  // rows: the host's text of a row
    void* rowUser;
    uint8_t* selection;  // rows: one byte per row, owned (rows bytes)
    char* file;          // image: the file the layout named, owned
    uint32_t* pixels;    // image: width x height 0xRRGGBB, top row first, owned
    int32_t pixelsWidth, pixelsHeight;
    char* items;         // drop-down: its items, each NUL-terminated, owned (itemsSize bytes)
    int32_t itemsSize, itemCount;
    Handle* popup;       // drop-down: the open list (one reference), never copied
    int32_t page;        // scroll bar: the part of the range in view
    char* target;        // scroll bar: the name of the list or rows it scrolls, owned
    int32_t grab;        // scroll bar: where in the thumb the press took it
    int32_t incomplete;  // a drawable could not be made (memory): the load fails
    KZWCallback callback;
    void* user;
    // The keyboard's (keyboard.h): the place in the Tab order (-1 out, 0 the layout's) and a
    // text field's state (owned).
    int32_t tabOrder;
    void* field;
    // What assistive technology is told of it beside its text (its "description" key), owned.
    char* description;
    // The accessible state last told (kAccStateKnown set once it has been read).
    uint32_t accState;
};

// Own keys; values name the key for ReadOwnValue.
enum OwnKey : int32_t {
    KEY_ELEM = 1,
    KEY_TEXT,
    KEY_TICK,
    KEY_STEP,
    KEY_ALIGN,
    KEY_VALUE,
    KEY_MIN,
    KEY_MAX,
    KEY_ROLE,
    KEY_MULTI,
    KEY_FILE,
    KEY_ITEM,
    KEY_PAGE,
    KEY_FOR,
};

struct WidgetKind {
    KZTypeId type;
    KZTypeId parent;
    const KeyTableRow* keys;  // ORDER: sorted by key, as READ_LOOKUP searches by halving
    int32_t keyCount;
    const char* const* keyNames;  // the own keys as KZWClassInfo lists them ("elem" left out)
    int32_t keyNameCount;
    // Makes the drawables after a load; false fails the load (with KZWLastError set).
    bool (*attach)(Handle* self, WidgetData* d, Handle* look, const LoadContext* context);
    void (*clicked)(Handle* self, WidgetData* d);  // a press and release on it
    void (*restyle)(Handle* self, WidgetData* d);  // flags may have changed
    // Mouse notifications (EV_LBUTTON_DOWN, EV_MOUSE_MOVE, EV_LBUTTON_UP, EV_LBUTTON_DBLCLK)
    // with the point relative to the widget, after the element has had them; null: none.
    void (*mouse)(Handle* self, WidgetData* d, KZWord kind, const KZPoint* at);
    // Draws a SHAPE_CUSTOM drawable of the widget over r (window coordinates).
    void (*paint)(Handle* self, WidgetData* d, Painter* painter, const KZRect& r, const Look& look);
    // Any other notification (EV_ACTIVATE, EV_CAPTURE_LOST, ...); null: none.
    void (*notified)(Handle* self, WidgetData* d, KZWord kind, KZWord detail);
};

// The kinds, in registration order (panel, label, button, check box, list, progress bar,
// slider, radio group, radio button, image, rows, drop-down, scroll bar, text field, scroll
// panel).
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

// The widget's size now, and the factor its design sizes are drawn at (the root's scale).
KZSize WidgetSize(Handle* self);
double WidgetScale(Handle* self);
// Holds the mouse for the widget until the release, or lets it go.
void Capture(Handle* self, bool on);
bool Enabled(Handle* self);
uint32_t Flags(Handle* self);
// Thumbs (slider, scroll bar): the press that took one lets it go, and so does a loss of the
// capture (a notification hook).
void ReleaseThumb(Handle* self, WidgetData* d);
void ThumbNotified(Handle* self, WidgetData* d, KZWord kind, KZWord detail);
// Replaces an owned malloc'd string; false (unchanged) when memory runs out.
bool SetOwnedText(char** field, const char* utf8);

// The kinds (one file each).
const WidgetKind& PanelKind();
const WidgetKind& LabelKind();
const WidgetKind& ButtonKind();
const WidgetKind& CheckBoxKind();
const WidgetKind& ListKind();
const WidgetKind& ProgressKind();
const WidgetKind& SliderKind();
const WidgetKind& RadioGroupKind();
const WidgetKind& RadioKind();
const WidgetKind& ImageKind();
const WidgetKind& RowsKind();
const WidgetKind& DropDownKind();
const WidgetKind& ScrollBarKind();

// Scroll bars: those scrolling list follow it (after it scrolled or its rows changed).
void FollowScrolled(Handle* list);
void ForgetScrollBar(Handle* bar);
// The list or rows widget a scroll bar is for, or null.
Handle* ScrollBarTarget(Handle* bar);
const WidgetKind& TextFieldKind();
const WidgetKind& ScrollPanelKind();

// Scroll panels (scrollpanel.cpp): the offset in design units, kept within 0 and what can
// scroll (ScrollPanelRange, with the panel's height in *inView); by steps of its `step`.
int32_t ScrollPanelTo(Handle* panel, int64_t offset);
int32_t ScrollPanelBy(Handle* panel, int32_t steps);
int32_t ScrollPanelRange(Handle* panel, int32_t* inView);
// The nearest list, rows widget or scroll panel containing element (itself included), or null:
// what the wheel scrolls and what a scroll bar may be for.
Handle* ScrollerOf(Handle* element);
// Scrolls every scroll panel that contains element so that it comes into view, innermost first.
void RevealInScrollPanels(Handle* element);
void ForgetScrollPanel(Handle* panel);
// The innermost shown scroll panel of window under at (window coordinates), or null.
Handle* ScrollPanelAt(KZWindow window, const KZPoint& at);

// Lists (list.cpp) and rows (rows.cpp): scrolling by rows, clamped.
int32_t ScrollList(Handle* list, int32_t rows);
void ApplyListView(Handle* list, WidgetData* d);
int32_t ScrollRows(Handle* rows, int32_t by);
// How far a list or rows widget can scroll (its first row at most), and its rows in view.
int32_t ScrollRange(Handle* list, int32_t* inView);
int32_t RowsScrollRange(Handle* rows, int32_t* inView);
// Sliders and progress bars: a value clamped to the widget's range, redrawn, told (slider).
int32_t SetRangeValue(Handle* self, WidgetData* d, int32_t value, bool tell);
// Radio groups: selects the index-th radio button of the group (-1: none).
int32_t SelectRadio(Handle* group, int32_t index, bool tell);
// Drop-downs: closes the open list of every drop-down (why: for the trace); those that asked
// to close (the window helper's close message); those whose list window the system closed.
void CloseDropDowns(const char* why);
void CloseAskedDropDowns();
void CloseOrphanedDropDowns();
void ForgetDropDown(Handle* self);
bool AnyDropDownOpen();
int32_t SetDropDownValue(Handle* self, int32_t value);
// The text of a drop-down's chosen item, or null.
const char* DropDownChoice(Handle* self);
// Check boxes and radio buttons: the square, the mark (hidden unless checked) and the text;
// their looks for hover and disabled.
bool AttachCheckParts(Handle* self, WidgetData* d, Handle* look, const LoadContext* context);
void RestyleCheckParts(Handle* self, WidgetData* d);
// Radio buttons: turns one on (in its group: the group's choice) or off.
int32_t CheckRadio(Handle* radio, int32_t on);
// Whether window is the list window of an open drop-down.
bool IsDropDownWindow(KZWindow window);

}  // namespace kzw
