// list: a catalog whose rows (its children) scroll by whole rows of `step` design units; rows
// that do not lie wholly inside its design height are hidden. The wheel over a row scrolls
// the list (the window helper); KZWScrollList scrolls it from code. Own keys: step.
#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"step", KEY_STEP}};
const char* const kNames[] = {"step"};

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_LIST, look));
    ApplyListView(self, d);
    return true;
}

}  // namespace

const WidgetKind& ListKind() {
    static const WidgetKind kind = {KZW_TYPE_LIST, TYPE_CATA, kKeys, 1, kNames, 1,
                                    Attach, nullptr, nullptr, nullptr, nullptr, nullptr};
    return kind;
}

// Shows the rows that lie wholly inside the list's design height, hides the others.
void ApplyListView(Handle* list, WidgetData*) {
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    const KZWord n = KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) {
        Handle* row = reinterpret_cast<Handle*>(KZInterface(list, FAM_CATA, CATA_GET, i, 0));
        if (!row) continue;
        KZPoint pos = {0, 0};
        KZSize size = {0, 0};
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&pos));
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&size));
        const bool inside = pos.y >= 0 && pos.y + size.cy <= view.cy;
        KZInterface(row, FAM_ELEM, ELEM_SHOW, inside ? 1 : 0, 0);
    }
}

int32_t ScrollRange(Handle* list, int32_t* inView) {
    if (KindOf(list) == &RowsKind()) return RowsScrollRange(list, inView);
    if (KindOf(list) == &ScrollPanelKind()) return ScrollPanelRange(list, inView);
    WidgetData* d = KindOf(list) == &ListKind() ? WidgetOf(list) : nullptr;
    *inView = 1;
    if (!d) return 0;
    const int32_t count = static_cast<int32_t>(KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0));
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    *inView = std::max(1, view.cy / d->step);
    return std::max(0, count - *inView);
}

int32_t ScrollList(Handle* list, int32_t rows) {
    if (KindOf(list) == &RowsKind()) return ScrollRows(list, rows);
    if (KindOf(list) == &ScrollPanelKind()) return ScrollPanelBy(list, rows);
    WidgetData* d = KindOf(list) == &ListKind() ? WidgetOf(list) : nullptr;
    if (!d) return 0;
    const int32_t count = static_cast<int32_t>(KZInterface(list, FAM_CATA, CATA_COUNT, 0, 0));
    KZSize view = {0, 0};
    KZInterface(list, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    const int32_t fits = std::max(1, view.cy / d->step);
    // In 64 bits: rows is the caller's and may be anything.
    const int64_t wanted = static_cast<int64_t>(d->scroll) + rows;
    const int32_t target = static_cast<int32_t>(
        std::max<int64_t>(0, std::min<int64_t>(wanted, std::max(0, count - fits))));
    const int32_t delta = target - d->scroll;
    if (delta == 0) return 1;
    d->scroll = target;
    const int32_t step = d->step;
    double scale[2] = {1.0, 1.0};
    KZInterface(list, FAM_ELEM, ELEM_GET_ROOT_SCALE, 0, reinterpret_cast<KZWord>(scale));
    // A tree never fitted has no meaningful scale: its rows move by design units.
    const double sy =
        std::isfinite(scale[1]) && scale[1] > 0.001 && scale[1] < 1000 ? scale[1] : 1.0;
    for (int32_t i = 0; i < count; ++i) {
        Handle* row = reinterpret_cast<Handle*>(KZInterface(list, FAM_CATA, CATA_GET, i, 0));
        if (!row) continue;
        // The design position moves, so a later fit keeps the scroll; the current one moves by
        // the same distance at the current scale, which takes the row's drawables along.
        KZPoint design = {0, 0}, pos = {0, 0};
        KZInterface(row, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        design.y -= delta * step;
        KZInterface(row, FAM_ELEM, ELEM_SET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        KZInterface(row, FAM_ELEM, ELEM_GET_POS, 0, reinterpret_cast<KZWord>(&pos));
        pos.y -= static_cast<int32_t>(delta * step * sy + (delta > 0 ? 0.5 : -0.5));
        KZInterface(row, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&pos));
    }
    GeometryChanged();
    ApplyListView(list, d);
    KZInterface(list, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    char what[32];
    snprintf(what, sizeof(what), "scrolled to row %d", static_cast<int>(target));
    Trace(list, what);
    FollowScrolled(list);
    Tell(list, KZW_SCROLLED, target);
    return 1;
}

}  // namespace kzw
