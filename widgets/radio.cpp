// rgrp: a catalog whose rdio children are one choice: a click on a radio button selects it
// and clears the others, and the group tells KZW_CHANGED with the radio's index among the
// group's radio buttons (the radio tells KZW_TOGGLED 1). The group's value is that index, -1
// when none is chosen. Own keys: value (the radio chosen first; without it, the first radio
// whose tick key is 1). rdio's own keys: text, tick.
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kGroupKeys[] = {{"value", KEY_VALUE}};
const char* const kGroupNames[] = {"value"};
const KeyTableRow kRadioKeys[] = {{"elem", KEY_ELEM}, {"text", KEY_TEXT}, {"tick", KEY_TICK}};
const char* const kRadioNames[] = {"text", "tick"};

bool IsRadio(Handle* h) { return KindOf(h) == &RadioKind(); }

Handle* GroupOf(Handle* radio) {
    Handle* parent = nullptr;
    KZInterface(radio, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return KindOf(parent) == &RadioGroupKind() ? parent : nullptr;
}

void Mark(Handle* radio, WidgetData* d, int32_t on) {
    if (d->checked == on) return;
    d->checked = on;
    if (DrawableData* mark = DrawableAt(d, 1)) mark->hidden = !on;
    Invalidate(radio);
}

// The group's radio buttons in order, each passed with its index.
template <typename F>
void ForEachRadio(Handle* group, F f) {
    const KZWord n = KZInterface(group, FAM_CATA, CATA_COUNT, 0, 0);
    int32_t index = 0;
    for (KZWord i = 0; i < n; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(group, FAM_CATA, CATA_GET, i, 0));
        if (IsRadio(child)) f(child, index++);
    }
}

bool AttachGroup(Handle* self, WidgetData* d, Handle*, const LoadContext*) {
    // The radios loaded with the group: a value given wins over their ticks; otherwise the
    // first ticked one is the choice.
    int32_t chosen = -1;
    ForEachRadio(self, [&](Handle* radio, int32_t index) {
        WidgetData* r = WidgetOf(radio);
        if (chosen < 0 && r && r->checked) chosen = index;
    });
    if (d->value != kUnset && d->value != -1) chosen = d->value;
    d->value = -2;  // nothing chosen yet: SelectRadio marks every radio
    SelectRadio(self, chosen, false);
    return true;
}


void ClickRadio(Handle* self, WidgetData* d) {
    Handle* group = GroupOf(self);
    if (!group) {  // a radio of its own: it only turns on
        if (!d->checked) {
            Mark(self, d, 1);
            Tell(self, KZW_TOGGLED, 1);
        }
        return;
    }
    int32_t index = -1;
    ForEachRadio(group, [&](Handle* radio, int32_t i) {
        if (radio == self) index = i;
    });
    Trace(self, "chosen");
    SelectRadio(group, index, true);
}


}  // namespace

int32_t SelectRadio(Handle* group, int32_t index, bool tell) {
    WidgetData* d = KindOf(group) == &RadioGroupKind() ? WidgetOf(group) : nullptr;
    if (!d) return 0;
    int32_t count = 0;
    ForEachRadio(group, [&](Handle*, int32_t) { ++count; });
    if (index < -1 || index >= count) return 0;
    if (d->value == index) return 1;
    Handle* chosen = nullptr;
    ForEachRadio(group, [&](Handle* radio, int32_t i) {
        if (WidgetData* r = WidgetOf(radio)) Mark(radio, r, i == index);
        if (i == index) chosen = radio;
    });
    d->value = index;
    if (tell) {
        KZRetain(group);
        if (chosen) Tell(chosen, KZW_TOGGLED, 1);
        Tell(group, KZW_CHANGED, index);
        KZRelease(group);
    }
    return 1;
}

int32_t CheckRadio(Handle* radio, int32_t on) {
    WidgetData* d = IsRadio(radio) ? WidgetOf(radio) : nullptr;
    if (!d) return 0;
    Handle* group = GroupOf(radio);
    if (!group) {
        Mark(radio, d, on != 0);
        return 1;
    }
    int32_t index = -1;
    ForEachRadio(group, [&](Handle* r, int32_t i) {
        if (r == radio) index = i;
    });
    WidgetData* g = WidgetOf(group);
    if (!on) return g && g->value == index ? SelectRadio(group, -1, false) : 1;
    return SelectRadio(group, index, false);
}

const WidgetKind& RadioGroupKind() {
    static const WidgetKind kind = {KZW_TYPE_RADIOGROUP, TYPE_CATA, kGroupKeys, 1, kGroupNames, 1,
                                    AttachGroup, nullptr, nullptr, nullptr, nullptr, nullptr};
    return kind;
}

const WidgetKind& RadioKind() {
    static const WidgetKind kind = {KZW_TYPE_RADIO, TYPE_ELEM, kRadioKeys, 3, kRadioNames, 2,
                                    AttachCheckParts, ClickRadio, RestyleCheckParts, nullptr,
                                    nullptr, nullptr};
    return kind;
}

}  // namespace kzw
