// prog: a framed bar filled from the left to value out of [min, max]. Own keys: value, min,
// max (0 to 100 unless given).
#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {
    {"elem", KEY_ELEM}, {"max", KEY_MAX}, {"min", KEY_MIN}, {"value", KEY_VALUE}};
const char* const kNames[] = {"max", "min", "value"};

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (d->maximum <= d->minimum) d->maximum = d->minimum + 1;
    if (d->value == kUnset) d->value = d->minimum;
    SetRangeValue(self, d, d->value, false);
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_PROGRESS, look));
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_PROGRESS_BAR, look));
    return true;
}

// The filled part, inside the frame.
void Paint(Handle*, WidgetData* d, Painter* painter, const KZRect& r, const Look& look) {
    const int32_t frame = static_cast<int32_t>(look.frameWidth * look.scale + 0.5);
    const KZRect inner = {r.left + frame, r.top + frame, r.right - frame, r.bottom - frame};
    if (inner.right <= inner.left || inner.bottom <= inner.top) return;
    const int64_t span = static_cast<int64_t>(d->maximum) - d->minimum;
    const int64_t done = static_cast<int64_t>(d->value) - d->minimum;
    const int32_t width = static_cast<int32_t>((inner.right - inner.left) * done / span);
    painter->Fill(KZRect{inner.left, inner.top, inner.left + width, inner.bottom},
                  look.colours[ROLE_PROGRESS_BAR]);
}

}  // namespace

int32_t SetRangeValue(Handle* self, WidgetData* d, int32_t value, bool tell) {
    const int32_t clamped = value < d->minimum ? d->minimum : value > d->maximum ? d->maximum : value;
    if (clamped == d->value && d->count > 0) return 1;
    d->value = clamped;
    Invalidate(self);
    if (tell) Tell(self, KZW_CHANGED, clamped);
    return 1;
}

const WidgetKind& ProgressKind() {
    static const WidgetKind kind = {KZW_TYPE_PROGRESS, TYPE_ELEM, kKeys, 4, kNames, 3,
                                    Attach, nullptr, nullptr, nullptr, Paint, nullptr};
    return kind;
}

}  // namespace kzw
