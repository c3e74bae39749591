// panl: a filled, framed box. Own keys: none (an "elem" block may hold the element's).
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}};

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_PANEL, look));
    return true;
}

}  // namespace

const WidgetKind& PanelKind() {
    static const WidgetKind kind = {KZW_TYPE_PANEL, TYPE_ELEM, kKeys, 1, nullptr, 0,
                                    Attach, nullptr, nullptr, nullptr, nullptr, nullptr};
    return kind;
}

}  // namespace kzw
