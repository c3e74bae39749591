// sldr: a thumb on a horizontal track, value in [min, max]. Dragging the thumb (with the
// mouse captured) follows the pointer; a press on the track beside the thumb steps the value
// by `step` towards it. Each change tells KZW_CHANGED. Own keys: value, min, max, step.
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"max", KEY_MAX},   {"min", KEY_MIN},
                             {"step", KEY_STEP}, {"value", KEY_VALUE}};
const char* const kNames[] = {"max", "min", "step", "value"};

// The thumb's width at scale 1.
constexpr int32_t kThumb = 10;

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (d->maximum <= d->minimum) d->maximum = d->minimum + 1;
    if (d->step == 20 && d->maximum - d->minimum < 20) d->step = 1;  // the default suits 0..100
    if (d->value == kUnset) d->value = d->minimum;
    SetRangeValue(self, d, d->value, false);
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_SLIDER_THUMB, look));
    return true;
}

int32_t ThumbWidth(Handle* self) { return static_cast<int32_t>(kThumb * WidgetScale(self) + 0.5); }

// The thumb's left edge, relative to the widget, for a value.
int32_t ThumbLeft(Handle* self, const WidgetData* d, int32_t value) {
    const int32_t travel = WidgetSize(self).cx - ThumbWidth(self);
    if (travel <= 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(travel) * (value - d->minimum) /
                                (static_cast<int64_t>(d->maximum) - d->minimum));
}

// The value whose thumb is centred nearest x (relative to the widget).
int32_t ValueAt(Handle* self, const WidgetData* d, int32_t x) {
    const int32_t travel = WidgetSize(self).cx - ThumbWidth(self);
    if (travel <= 0) return d->minimum;
    const int64_t span = static_cast<int64_t>(d->maximum) - d->minimum;
    const int64_t along = static_cast<int64_t>(x) - ThumbWidth(self) / 2;
    const int64_t v = d->minimum + (along * span + travel / 2) / travel;
    return static_cast<int32_t>(v < d->minimum ? d->minimum : v > d->maximum ? d->maximum : v);
}

void Paint(Handle* self, WidgetData* d, Painter* painter, const KZRect& r, const Look& look) {
    const int32_t h = r.bottom - r.top;
    const int32_t track = h / 5 > 2 ? h / 5 : 2;
    const int32_t mid = r.top + h / 2;
    painter->Fill(KZRect{r.left, mid - track / 2, r.right, mid - track / 2 + track},
                  look.colours[ROLE_SLIDER_TRACK]);
    const int32_t left = r.left + ThumbLeft(self, d, d->value);
    const uint32_t flags = Flags(self);
    const Role role = !Enabled(self) ? ROLE_SLIDER_TRACK
                      : d->dragging  ? ROLE_SLIDER_THUMB_PRESSED
                      : (flags & EF_HOVER) ? ROLE_SLIDER_THUMB_HOVER
                                           : ROLE_SLIDER_THUMB;
    painter->Fill(KZRect{left, r.top, left + ThumbWidth(self), r.bottom}, look.colours[role]);
}

void Mouse(Handle* self, WidgetData* d, KZWord kind, const KZPoint* at) {
    if (!Enabled(self)) return;
    if (kind == EV_LBUTTON_DOWN || kind == EV_LBUTTON_DBLCLK) {
        const int32_t left = ThumbLeft(self, d, d->value);
        Capture(self, true);
        if (at->x >= left && at->x < left + ThumbWidth(self)) {
            d->dragging = 1;
            Invalidate(self);
        } else {
            SetRangeValue(self, d, at->x < left ? d->value - d->step : d->value + d->step, true);
        }
    } else if (kind == EV_MOUSE_MOVE && d->dragging) {
        SetRangeValue(self, d, ValueAt(self, d, at->x), true);
    } else if (kind == EV_LBUTTON_UP) {
        ReleaseThumb(self, d);
    }
}

void Restyle(Handle* self, WidgetData*) { Invalidate(self); }

}  // namespace

const WidgetKind& SliderKind() {
    static const WidgetKind kind = {KZW_TYPE_SLIDER, TYPE_ELEM, kKeys, 5, kNames, 4,
                                    Attach, nullptr, Restyle, Mouse, Paint, ThumbNotified};
    return kind;
}

}  // namespace kzw
