// rows: a list of the host's rows, drawn from its data at each paint (only the rows in view
// are asked for, so thousands of rows cost no element each). A click selects a row (with
// multi, toggles it) and tells KZW_SELECTED with the row; the wheel scrolls it by rows.
// Own keys: step (the row pitch in design units), multi (1: many rows may be selected).
#include <stdlib.h>
#include <string.h>

#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

// RowsKind counts this table and kNames by hand (3 and 2), so a key added here must raise those
// numbers too.
const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"multi", KEY_MULTI}, {"step", KEY_STEP}};
const char* const kNames[] = {"multi", "step"};

// Row height in pixels, rounded to the nearest: a step of 20 at scale 1.25 gives 25. It never
// falls below 1, because RowsInView and Mouse divide by it and Paint advances by it.
int32_t Pitch(Handle* self, const WidgetData* d) {
    const int32_t pitch = static_cast<int32_t>(d->step * WidgetScale(self) + 0.5);
    return pitch > 0 ? pitch : 1;
}

// Counts whole rows only: a height of 110 at pitch 25 gives 4, although Paint also draws the cut
// fifth. Scroll limits built on this let the last row come fully into view. A widget lower than
// one row still counts 1.
int32_t RowsInView(Handle* self, const WidgetData* d) {
    const int32_t fits = WidgetSize(self).cy / Pitch(self, d);
    return fits > 0 ? fits : 1;
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_LIST, look));
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_ROW, look));
    return true;
}

void Paint(Handle* self, WidgetData* d, Painter* painter, const KZRect& r, const Look& look) {
    const int32_t frame = static_cast<int32_t>(look.frameWidth * look.scale + 0.5);
    const int32_t pitch = Pitch(self, d);
    const TextStyle style = StyleOf(look, ALIGN_LEFT, static_cast<int32_t>(look.spacing * look.scale + 0.5));
    for (int32_t row = d->scroll, top = r.top; row < d->rows && top < r.bottom; ++row, top += pitch) {
        const KZRect line = {r.left + frame, top, r.right - frame, top + pitch};
        const bool selected = d->selection && d->selection[row];
        if (selected) painter->Fill(line, look.colours[ROLE_ROW_SELECTED]);
        // The text starts empty, so a missing callback, or one that returns 0, paints a blank row.
        // The last byte is forced to zero afterwards, which keeps the string terminated even if
        // the host filled the whole buffer.
        char text[512];
        text[0] = 0;
        if (d->rowText && !d->rowText(self, row, text, sizeof(text), d->rowUser)) text[0] = 0;
        text[sizeof(text) - 1] = 0;
        painter->Text(line, text, look.colours[selected ? ROLE_ROW_SELECTED_TEXT : ROLE_TEXT], style);
    }
}

void Mouse(Handle* self, WidgetData* d, KZWord kind, const KZPoint* at) {
    if (kind != EV_LBUTTON_DOWN || !Enabled(self) || at->y < 0) return;
    // With scroll 10 and pitch 25, a click at y 60 lands on row 10 + 2 = 12. The space below the
    // last row gives an index past the data, which the next line ignores.
    const int32_t row = d->scroll + at->y / Pitch(self, d);
    if (row >= d->rows || !d->selection) return;
    if (d->multi) {
        d->selection[row] = !d->selection[row];
    } else {
        // The selection holds one byte per row, so the row count is also its size in bytes.
        memset(d->selection, 0, static_cast<size_t>(d->rows));
        d->selection[row] = 1;
    }
    Invalidate(self);
    Trace(self, "selected");
    // The host is told last, once the selection is already updated and can be queried from its
    // callback.
    Tell(self, KZW_SELECTED, row);
}

}  // namespace

// The furthest first row: 100 rows with 4 in view give 96, and 0 when they all fit. Another kind
// of widget gives range 0 with 1 in view.
int32_t RowsScrollRange(Handle* self, int32_t* inView) {
    WidgetData* d = KindOf(self) == &RowsKind() ? WidgetOf(self) : nullptr;
    *inView = 1;
    if (!d) return 0;
    *inView = RowsInView(self, d);
    return d->rows - *inView > 0 ? d->rows - *inView : 0;
}

int32_t ScrollRows(Handle* self, int32_t by) {
    WidgetData* d = KindOf(self) == &RowsKind() ? WidgetOf(self) : nullptr;
    if (!d) return 0;
    const int64_t most = d->rows - RowsInView(self, d) > 0 ? d->rows - RowsInView(self, d) : 0;
    // Added in 64 bits, so a huge step in either direction is clamped to an end instead of
    // overflowing.
    const int64_t wanted = static_cast<int64_t>(d->scroll) + by;
    const int32_t target = static_cast<int32_t>(wanted < 0 ? 0 : wanted > most ? most : wanted);
    // Already at that end: this counts as success, but nothing is repainted and no KZW_SCROLLED is
    // sent.
    if (target == d->scroll) return 1;
    d->scroll = target;
    Invalidate(self);
    // Following bars take the new offset before the host hears of it, except one whose thumb is
    // being dragged.
    FollowScrolled(self);
    Tell(self, KZW_SCROLLED, target);
    return 1;
}

// The address of this one static object identifies the kind: the functions here compare it with
// KindOf before touching the widget's data.
const WidgetKind& RowsKind() {
    static const WidgetKind kind = {KZW_TYPE_ROWS, TYPE_ELEM, kKeys, 3, kNames, 2,
                                    Attach, nullptr, nullptr, Mouse, Paint, nullptr};
    return kind;
}

}  // namespace kzw

using namespace kzw;

extern "C" {

KZW_API int32_t KZ_CALL KZWSetRows(Handle* rows, int32_t count, KZWRowText text, void* user) {
    WidgetData* d = KindOf(rows) == &RowsKind() ? WidgetOf(rows) : nullptr;
    if (!d || count < 0) return 0;
    // The new selection is allocated before the old one is freed, so a failed allocation leaves
    // the widget as it was. A count of 0 is valid and leaves the selection null, which is why its
    // users test it. No selected row carries over.
    uint8_t* selection = count ? static_cast<uint8_t*>(calloc(static_cast<size_t>(count), 1)) : nullptr;
    if (count && !selection) return 0;
    free(d->selection);
    d->selection = selection;
    d->rows = count;
    // Both are kept and used at each later paint, so they must stay usable until another call
    // replaces them.
    d->rowText = text;
    d->rowUser = user;
    d->scroll = 0;
    Invalidate(rows);
    FollowScrolled(rows);
    return 1;
}

// Returns -1 for a row out of range or a widget of another kind, which keeps that apart from 0,
// not selected.
KZW_API int32_t KZ_CALL KZWIsRowSelected(Handle* rows, int32_t row) {
    WidgetData* d = KindOf(rows) == &RowsKind() ? WidgetOf(rows) : nullptr;
    if (!d || row < 0 || row >= d->rows || !d->selection) return -1;
    return d->selection[row] ? 1 : 0;
}

// Unlike a click, this sends no KZW_SELECTED. Without multi, selecting a row clears the others
// first, while deselecting touches only the given row and may leave none selected.
KZW_API int32_t KZ_CALL KZWSelectRow(Handle* rows, int32_t row, int32_t selected) {
    WidgetData* d = KindOf(rows) == &RowsKind() ? WidgetOf(rows) : nullptr;
    if (!d || row < 0 || row >= d->rows || !d->selection) return 0;
    if (selected && !d->multi) memset(d->selection, 0, static_cast<size_t>(d->rows));
    d->selection[row] = selected ? 1 : 0;
    Invalidate(rows);
    return 1;
}

}  // extern "C"
