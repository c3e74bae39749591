// sbar: a scroll bar, vertical when taller than wide. Its thumb covers page of the range
// [min, max + page]; dragging the thumb (with the mouse captured) follows the pointer, a press
// on the track beside it moves by a page. Each change tells KZW_CHANGED. With `for`, the name
// of a list, rows widget or scroll panel of the same tree, the bar scrolls it and follows it:
// its range is what can scroll away, its page what is in view (rows of a list, design units
// of a panel). Own keys: value, min, max, page, for.
#include <string.h>

#include <algorithm>
#include <vector>

#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"for", KEY_FOR},   {"max", KEY_MAX},
                             {"min", KEY_MIN},   {"page", KEY_PAGE}, {"value", KEY_VALUE}};
const char* const kNames[] = {"for", "max", "min", "page", "value"};

// The bars that follow a list (borrowed: a bar leaves when it goes).
std::vector<Handle*>& Followers() {
    static std::vector<Handle*> bars;
    return bars;
}

Handle* Target(Handle* self, const WidgetData* d) {
    if (!d->target) return nullptr;
    Handle* env = reinterpret_cast<Handle*>(KZInterface(self, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    Handle* root = reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
    Handle* found = reinterpret_cast<Handle*>(
        KZInterface(root, FAM_CATA, CATA_FIND, 1, reinterpret_cast<KZWord>(d->target)));
    return found && ScrollerOf(found) == found ? found : nullptr;
}

// The range of a followed list: how far it can scroll, how much is in view.
void TakeRange(Handle* self, WidgetData* d) {
    Handle* list = Target(self, d);
    if (!list) return;
    int32_t inView = 1;
    d->minimum = 0;
    d->maximum = ScrollRange(list, &inView);
    d->page = inView;
    d->value = std::max(0, std::min(d->maximum, KZWGetValue(list)));
}

bool Vertical(Handle* self) {
    const KZSize s = WidgetSize(self);
    return s.cy >= s.cx;
}

// The track's length and the thumb's, and the thumb's start, along the bar.
void Geometry(Handle* self, const WidgetData* d, int32_t* track, int32_t* thumb, int32_t* start) {
    const KZSize s = WidgetSize(self);
    *track = Vertical(self) ? s.cy : s.cx;
    const int64_t span = static_cast<int64_t>(d->maximum) - d->minimum + d->page;
    const int32_t least = 8;
    *thumb = span > 0 ? static_cast<int32_t>(*track * static_cast<int64_t>(d->page) / span) : *track;
    *thumb = std::min(*track, std::max(least, *thumb));
    const int64_t range = static_cast<int64_t>(d->maximum) - d->minimum;
    *start = range > 0 ? static_cast<int32_t>((*track - *thumb) * (d->value - d->minimum) / range) : 0;
}

void Change(Handle* self, WidgetData* d, int32_t value) {
    const int32_t clamped = std::max(d->minimum, std::min(d->maximum, value));
    if (clamped == d->value) return;
    d->value = clamped;
    Invalidate(self);
    KZRetain(self);
    if (Handle* list = Target(self, d)) KZWSetValue(list, clamped);
    Tell(self, KZW_CHANGED, clamped);
    KZRelease(self);
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (d->maximum < d->minimum) d->maximum = d->minimum;
    if (d->page < 1) d->page = 1;
    if (d->value == kUnset) d->value = d->minimum;
    d->value = std::max(d->minimum, std::min(d->maximum, d->value));
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_SCROLL_BAR, look));
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_SCROLL_THUMB, look));
    if (d->target) Followers().push_back(self);
    return true;
}

void Paint(Handle* self, WidgetData* d, Painter* painter, const KZRect& r, const Look& look) {
    if (d->target && !d->dragging) TakeRange(self, d);  // the list may have changed meanwhile
    int32_t track, thumb, start;
    Geometry(self, d, &track, &thumb, &start);
    const KZRect t = Vertical(self) ? KZRect{r.left + 2, r.top + start, r.right - 2, r.top + start + thumb}
                                    : KZRect{r.left + start, r.top + 2, r.left + start + thumb, r.bottom - 2};
    painter->Fill(t, look.colours[d->dragging ? ROLE_SCROLL_THUMB_PRESSED : ROLE_SCROLL_THUMB]);
}

void Mouse(Handle* self, WidgetData* d, KZWord kind, const KZPoint* at) {
    if (!Enabled(self)) return;
    if (d->target && kind == EV_LBUTTON_DOWN) TakeRange(self, d);
    int32_t track, thumb, start;
    Geometry(self, d, &track, &thumb, &start);
    const int32_t along = Vertical(self) ? at->y : at->x;
    if (kind == EV_LBUTTON_DOWN || kind == EV_LBUTTON_DBLCLK) {
        Capture(self, true);
        if (along >= start && along < start + thumb) {
            d->dragging = 1;
            d->grab = along - start;
            Invalidate(self);
        } else {
            Change(self, d, along < start ? d->value - d->page : d->value + d->page);
        }
    } else if (kind == EV_MOUSE_MOVE && d->dragging && track > thumb) {
        const int64_t range = static_cast<int64_t>(d->maximum) - d->minimum;
        const int64_t moved = along - d->grab;
        Change(self, d, static_cast<int32_t>(d->minimum + (moved * range + (track - thumb) / 2) / (track - thumb)));
    } else if (kind == EV_LBUTTON_UP) {
        ReleaseThumb(self, d);
    }
}

}  // namespace

void FollowScrolled(Handle* list) {
    for (Handle* bar : Followers()) {
        WidgetData* d = WidgetOf(bar);
        if (d && !d->dragging && Target(bar, d) == list) {
            TakeRange(bar, d);
            Invalidate(bar);
        }
    }
}

Handle* ScrollBarTarget(Handle* bar) {
    WidgetData* d = KindOf(bar) == &ScrollBarKind() ? WidgetOf(bar) : nullptr;
    return d ? Target(bar, d) : nullptr;
}

void ForgetScrollBar(Handle* bar) {
    Followers().erase(std::remove(Followers().begin(), Followers().end(), bar), Followers().end());
}

const WidgetKind& ScrollBarKind() {
    static const WidgetKind kind = {KZW_TYPE_SCROLLBAR, TYPE_ELEM, kKeys, 6, kNames, 5,
                                    Attach, nullptr, nullptr, Mouse, Paint, ThumbNotified};
    return kind;
}

}  // namespace kzw
