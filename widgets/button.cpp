// butn: a box with centred text and hover, pressed and disabled looks. A press captures the
// mouse; a release over the button clicks it (KZW_CLICKED). Own keys: text.
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}};
const char* const kNames[] = {"text"};

void Attach(Handle* self, WidgetData* d, Handle* look) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_BUTTON, look));
    AttachText(self, d, SHAPE_TEXT, ALIGN_CENTRE, look);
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
    static const WidgetKind kind = {KZW_TYPE_BUTTON, TYPE_ELEM, kKeys, 2, kNames, 1,
                                    Attach, Clicked, Restyle};
    return kind;
}

}  // namespace kzw
