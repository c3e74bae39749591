// chkb: a square that a click ticks or clears (KZW_TOGGLED with the new state), its text
// beside it. Own keys: text, tick (0 or 1).
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}, {"tick", KEY_TICK}};
const char* const kNames[] = {"text", "tick"};

}  // namespace

// The order of attaching fixes the indices that RestyleCheckParts and Clicked pass to DrawableAt:
// 0 the square, 1 the mark, 2 the text. A new part belongs after these.
bool AttachCheckParts(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_SQUARE, ROLE_CHECK_BOX, look));
    Handle* mark = AttachDrawable(d, CreateDrawable(self, SHAPE_MARK, ROLE_CHECK_MARK, look));
    if (DrawableData* m = Drawable(mark)) m->hidden = !d->checked;
    AttachText(self, d, SHAPE_SQUARE_TEXT, ALIGN_LEFT, look);
    return true;
}

// Disabled wins over hover, and a press has no look of its own here. The mark's role is left
// alone; a repaint is asked for only when the square's or the text's role really changed.
void RestyleCheckParts(Handle* self, WidgetData* d) {
    const bool enabled = KZInterface(self, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0;
    const uint32_t flags = static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
    const Role role = !enabled ? ROLE_CHECK_BOX_DISABLED
                      : (flags & EF_HOVER) ? ROLE_CHECK_BOX_HOVER
                                           : ROLE_CHECK_BOX;
    DrawableData* box = DrawableAt(d, 0);
    DrawableData* text = DrawableAt(d, 2);
    bool changed = false;
    if (box && box->role != role) box->role = role, changed = true;
    const Role textRole = enabled ? ROLE_TEXT : ROLE_TEXT_DISABLED;
    if (text && text->role != textRole) text->role = textRole, changed = true;
    if (changed) Invalidate(self);
}

namespace {

void Clicked(Handle* self, WidgetData* d) {
    d->checked = !d->checked;
    if (DrawableData* mark = DrawableAt(d, 1)) mark->hidden = !d->checked;
    Invalidate(self);
    // Read before Trace and Tell, so both report the same state and d is not touched again,
    // whatever a handler of KZW_TOGGLED does.
    const int32_t checked = d->checked;
    Trace(self, checked ? "ticked 1" : "ticked 0");
    Tell(self, KZW_TOGGLED, checked);
}

}  // namespace

const WidgetKind& CheckBoxKind() {
    // The 3 and the 2 are the lengths of kKeys and kNames, kept by hand: a row added there needs
    // its count raised here.
    static const WidgetKind kind = {KZW_TYPE_CHECKBOX, TYPE_ELEM, kKeys, 3, kNames, 2,
                                    AttachCheckParts, Clicked, RestyleCheckParts, nullptr,
                                    nullptr, nullptr};
    return kind;
}

}  // namespace kzw
