// Regions as sets of disjoint rectangles, kept in one canonical form so that equal areas
// have equal rectangle lists: horizontal bands from top to bottom, each band's rectangles
// from left to right with gaps between them, and no two touching bands with the same
// columns (they are one band). A region of one rectangle is therefore SIMPLEREGION however
// it was made. Combination sweeps the bands of both operands; a failed allocation answers
// ERROR and leaves the destination as it was.
#include <algorithm>
#include <initializer_list>

#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

struct RegionRec {
    uintptr_t id;
    KZRect* rects;  // malloc'ed, canonical order; null when empty
    int32_t count;
};

PlainArray<RegionRec*> gRegions;
// Scratch lists of the combination, kept between calls (the window system is single-threaded
// and CombineInto does not re-enter).
PlainArray<int32_t> gRows, gColsA, gColsB, gCells;
PlainArray<KZRect> gResult;

RegionRec* FindRegion(KZRegion r) {
    uintptr_t id = HandleValue(r);
    if (!id) return nullptr;
    for (int32_t i = 0; i < gRegions.Count(); ++i)
        if (gRegions[i]->id == id) return gRegions[i];
    return nullptr;
}

int32_t ResultType(int32_t count) {
    return count == 0 ? KZ_NULLREGION : count == 1 ? KZ_SIMPLEREGION : KZ_COMPLEXREGION;
}

void SortUnique(PlainArray<int32_t>& v) {
    if (v.Count() > 1) std::sort(&v[0], &v[0] + v.Count());
    int32_t n = 0;
    for (int32_t i = 0; i < v.Count(); ++i)
        if (n == 0 || v[n - 1] != v[i]) v[n++] = v[i];
    v.Truncate(n);
}

// The columns [left, right) of r's band that spans the row starting at `top`; rectangles of
// a canonical region that reach into a row of the combined grid span all of it. Rows are
// visited from top to bottom, so *cursor (the first rectangle of the band last seen) only
// moves forwards: one pass over the rectangles for the whole combination.
bool RowColumns(const RegionRec* r, int32_t top, int32_t* cursor, PlainArray<int32_t>& cols) {
    cols.Clear();
    if (!r) return true;
    int32_t i = *cursor;
    while (i < r->count && r->rects[i].bottom <= top) ++i;  // bands above this row
    *cursor = i;
    if (i == r->count || r->rects[i].top > top) return true;  // a gap between bands
    const int32_t bandTop = r->rects[i].top;
    for (; i < r->count && r->rects[i].top == bandTop; ++i) {
        if (!(cols.Push(r->rects[i].left) && cols.Push(r->rects[i].right))) return false;
    }
    return true;
}

bool InColumns(const PlainArray<int32_t>& cols, int32_t x) {
    for (int32_t i = 0; i + 1 < cols.Count(); i += 2)
        if (x >= cols[i] && x < cols[i + 1]) return true;
    return false;
}

bool Apply(int32_t mode, bool inA, bool inB) {
    switch (mode) {
        case KZ_RGN_AND:
            return inA && inB;
        case KZ_RGN_OR:
            return inA || inB;
        case KZ_RGN_XOR:
            return inA != inB;
        case KZ_RGN_DIFF:
            return inA && !inB;
        default:
            return inA;  // KZ_RGN_COPY
    }
}

// Builds the canonical rectangles of (a mode b) into out; false when memory ran out.
// Every top and bottom edge of either operand is a row boundary; within a row, every left
// and right edge of the two operands' columns is a cell boundary, and each cell is in or
// out as a whole, so testing its left edge decides it.
bool CombineInto(const RegionRec* a, const RegionRec* b, int32_t mode, PlainArray<KZRect>& out) {
    PlainArray<int32_t>& ys = gRows;
    PlainArray<int32_t>& colsA = gColsA;
    PlainArray<int32_t>& colsB = gColsB;
    PlainArray<int32_t>& xs = gCells;
    ys.Clear();
    bool ok = true;
    for (const RegionRec* r : {a, b}) {
        for (int32_t i = 0; r && i < r->count && ok; ++i)
            ok = ys.Push(r->rects[i].top) && ys.Push(r->rects[i].bottom);
    }
    if (ok) SortUnique(ys);
    int32_t bandStart = 0;  // index in out of the previous band's first rectangle
    int32_t bandCount = 0;  // its rectangles; 0 when there is no band to extend
    int32_t cursorA = 0, cursorB = 0;
    for (int32_t yi = 0; ok && yi + 1 < ys.Count(); ++yi) {
        const int32_t top = ys[yi], bottom = ys[yi + 1];
        ok = RowColumns(a, top, &cursorA, colsA) && RowColumns(b, top, &cursorB, colsB);
        xs.Clear();
        for (int32_t i = 0; ok && i < colsA.Count(); ++i) ok = xs.Push(colsA[i]);
        for (int32_t i = 0; ok && i < colsB.Count(); ++i) ok = xs.Push(colsB[i]);
        if (!ok) break;
        SortUnique(xs);
        const int32_t first = out.Count();
        for (int32_t xi = 0; ok && xi + 1 < xs.Count(); ++xi) {
            if (!Apply(mode, InColumns(colsA, xs[xi]), InColumns(colsB, xs[xi]))) continue;
            int32_t n = out.Count();
            if (n > first && out[n - 1].right == xs[xi]) {
                out[n - 1].right = xs[xi + 1];  // joins the rectangle on its left
            } else {
                ok = out.Push(KZRect{xs[xi], top, xs[xi + 1], bottom});
            }
        }
        if (!ok) break;
        const int32_t count = out.Count() - first;
        // A band directly below one with the same columns lengthens it instead.
        bool same = bandCount == count && count > 0 && out[bandStart].bottom == top;
        for (int32_t k = 0; same && k < count; ++k) {
            same = out[bandStart + k].left == out[first + k].left &&
                   out[bandStart + k].right == out[first + k].right;
        }
        if (same) {
            for (int32_t k = 0; k < count; ++k) out[bandStart + k].bottom = bottom;
            out.Truncate(first);
        } else if (count > 0) {
            bandStart = first;
            bandCount = count;
        } else {
            bandCount = 0;
        }
    }
    return ok;
}

}  // namespace

KZRegion PlatCreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Corners given in either order make the same rectangle, as on the platform.
    if (left > right) {
        int32_t t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        int32_t t = top;
        top = bottom;
        bottom = t;
    }
    RegionRec* r = static_cast<RegionRec*>(calloc(1, sizeof(RegionRec)));
    if (!r) return nullptr;
    if (left != right && top != bottom) {
        r->rects = static_cast<KZRect*>(malloc(sizeof(KZRect)));
        if (!r->rects) {
            free(r);
            return nullptr;
        }
        r->rects[0] = KZRect{left, top, right, bottom};
        r->count = 1;
    }
    r->id = HeadlessNewHandle();
    if (!gRegions.Push(r)) {
        free(r->rects);
        free(r);
        return nullptr;
    }
    return reinterpret_cast<KZRegion>(r->id);
}

int32_t PlatCombineRgn(KZRegion dst, KZRegion a, KZRegion b, int32_t mode) {
    RegionRec* d = FindRegion(dst);
    const RegionRec* ra = FindRegion(a);
    const RegionRec* rb = mode == KZ_RGN_COPY ? nullptr : FindRegion(b);
    if (!d || !ra || mode < KZ_RGN_AND || mode > KZ_RGN_COPY) return KZ_RGN_ERROR;
    if (mode != KZ_RGN_COPY && !rb) return KZ_RGN_ERROR;
    PlainArray<KZRect>& out = gResult;
    out.Clear();
    // dst may be a or b: the result is built apart and replaces dst's list at the end.
    if (!CombineInto(ra, rb, mode, out)) return KZ_RGN_ERROR;
    KZRect* rects = nullptr;
    if (out.Count() > 0) {
        rects = static_cast<KZRect*>(malloc(sizeof(KZRect) * static_cast<size_t>(out.Count())));
        if (!rects) return KZ_RGN_ERROR;
        memcpy(rects, &out[0], sizeof(KZRect) * static_cast<size_t>(out.Count()));
    }
    free(d->rects);
    d->rects = rects;
    d->count = out.Count();
    return ResultType(d->count);
}

int32_t PlatDeleteRegion(KZRegion region) {
    uintptr_t id = HandleValue(region);
    for (int32_t i = 0; id && i < gRegions.Count(); ++i) {
        if (gRegions[i]->id != id) continue;
        RegionRec* r = gRegions[i];
        gRegions.RemoveAt(i);
        free(r->rects);
        free(r);
        return 1;
    }
    return 0;
}

void HeadlessReleaseRegionScratch() {
    gRows.Release();
    gColsA.Release();
    gColsB.Release();
    gCells.Release();
    gResult.Release();
    // Regions still alive are their owners' (the library's or the host's): the table stays.
    if (gRegions.Count() == 0) gRegions.Release();
}

extern "C" {

KZ_API int32_t KZHLiveRegions(void) { return gRegions.Count(); }

KZ_API int32_t KZHRegionRects(KZRegion r, KZRect* out, int32_t max) {
    const RegionRec* rec = FindRegion(r);
    if (!rec) return 0;
    for (int32_t i = 0; out && i < rec->count && i < max; ++i) out[i] = rec->rects[i];
    return rec->count;
}

}  // extern "C"
