// butn: a box with centred text and hover, pressed and disabled looks. A press captures the
// mouse; a release over the button clicks it (KZW_CLICKED). Own keys: text, role (none,
// default or cancel: the button Enter or Escape presses; a default button has a frame of its
// own colour).
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"role", KEY_ROLE}, {"text", KEY_TEXT}};
const char* const kNames[] = {"role", "text"};

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    Handle* box = AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_BUTTON, look));
    if (DrawableData* b = Drawable(box))
        b->frameRole = d->role == KZW_ROLE_DEFAULT ? ROLE_DEFAULT_FRAME : ROLE_FRAME;
    AttachText(self, d, SHAPE_TEXT, ALIGN_CENTRE, look);
    return true;
}

void Restyle(Handle* self, WidgetData* d) {
    const bool enabled = KZInterface(self, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) != 0;
    const uint32_t flags = static_cast<uint32_t>(KZInterface(self, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
    const Role role = !enabled                                   ? ROLE_BUTTON_DISABLED
                      : (flags & EF_PRESSED) && (flags & EF_HOVER) ? ROLE_BUTTON_PRESSED
                      : (flags & EF_HOVER)                         ? ROLE_BUTTON_HOVER
                                                                   : ROLE_BUTTON;
    const Role text = enabled ? ROLE_TEXT : ROLE_TEXT_DISABLED;
    DrawableData* box = DrawableAt(d, 0);
    DrawableData* label = DrawableAt(d, 1);
    bool changed = false;
    if (box && box->role != role) box->role = role, changed = true;
    if (label && label->role != text) label->role = text, changed = true;
    if (changed) Invalidate(self);
}

void Clicked(Handle* self, WidgetData*) {
    Trace(self, "clicked");
    Tell(self, KZW_CLICKED, 0);
}

}  // namespace

const WidgetKind& ButtonKind() {
    static const WidgetKind kind = {KZW_TYPE_BUTTON, TYPE_ELEM, kKeys, 3, kNames, 2,
                                    Attach, Clicked, Restyle, nullptr, nullptr, nullptr};
    return kind;
}

}  // namespace kzw
