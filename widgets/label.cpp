// labl: a line of text, clipped with an ellipsis. Own keys: text, align (left, centre, right).
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"align", KEY_ALIGN}, {"elem", KEY_ELEM}, {"text", KEY_TEXT}};
const char* const kNames[] = {"align", "text"};

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachText(self, d, SHAPE_TEXT, static_cast<TextAlign>(d->align), look);
    return true;
}

// Disabled labels draw their text in the disabled colour.
void Restyle(Handle* self, WidgetData* d) {
    DrawableData* text = DrawableAt(d, 0);
    const Role role = KZInterface(self, FAM_ELEM, ELEM_IS_ENABLED, 0, 0) ? ROLE_TEXT
                                                                        : ROLE_TEXT_DISABLED;
    if (text && text->role != role) {
        text->role = role;
        Invalidate(self);
    }
}

}  // namespace

const WidgetKind& LabelKind() {
    static const WidgetKind kind = {KZW_TYPE_LABEL, TYPE_ELEM, kKeys, 3, kNames, 2,
                                    Attach, nullptr, Restyle, nullptr, nullptr, nullptr};
    return kind;
}

}  // namespace kzw
