#include "canvas.h"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawable.h"
#include "library.h"
#include "painter.h"

namespace kzw {
namespace {

// Cells of the spatial index: squares of this many pixels in window coordinates.
constexpr int32_t kCellShift = 6;
// A rectangle that would cover more cells than this is kept on a list of its own that every
// paint looks at: a panel the size of the window, a list's background.
constexpr int64_t kMaxCellsPerRect = 256;

// The index of one canvas: every drawable's rectangle when it was built, and the drawables
// whose rectangle meets each cell. Rebuilt when the geometry epoch moves on (something moved
// or changed size), lazily, at the next paint.
struct SpatialIndex {
    uint32_t epoch = 0;
    std::vector<KZRect> rects;                                  // by drawable, as indexed
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;   // cell -> drawables, ascending
    std::vector<int32_t> large;                                 // drawables in too many cells
    std::vector<int32_t> scratch;                               // a paint's candidates
};

struct CanvasData {
    Handle** items;  // one reference each, taken by CANVAS_ADD
    int32_t count;
    int32_t capacity;
    Handle* look;  // one reference, or null: the built-in looks
    SpatialIndex* index;
    int32_t lastDrawn;
};

KZWord CanvasInit(Handle* self);
KZWord CanvasFinish(Handle* self);
KZWord CanvasCopy(Handle*, Handle*) { return 0; }  // a canvas belongs to one environment
KZWord CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

ClassDesc g_canvasDesc = {
    nullptr,             // parent: filled by registration
    0,                   // dataOffset: filled by registration
    0,                   // typeId: filled by registration
    0,                   // flags: filled by registration
    sizeof(CanvasData),  // dataSize
    CanvasInit,          // init
    CanvasFinish,        // finish: releases the drawables and the look
    CanvasCopy,          // copy: refused
    CanvasProc,          // messageProc
    nullptr,             // inheritedProc: filled by registration
};

CanvasData* Data(Handle* self) {
    return static_cast<CanvasData*>(CKZGetObjDataC(&g_canvasDesc, self));
}

KZWord CanvasInit(Handle* self) {
    CanvasData* d = Data(self);
    if (!d) return 0;
    d->items = nullptr;
    d->count = d->capacity = 0;
    d->look = nullptr;
    d->index = nullptr;
    d->lastDrawn = 0;
    return 1;
}

KZWord CanvasFinish(Handle* self) {
    CanvasData* d = Data(self);
    if (!d) return 0;
    Handle** items = d->items;
    const int32_t count = d->count;
    Handle* look = d->look;
    delete d->index;
    d->index = nullptr;
    d->items = nullptr;
    d->count = d->capacity = 0;
    d->look = nullptr;
    for (int32_t i = 0; i < count; ++i) KZRelease(items[i]);
    delete[] items;
    KZRelease(look);
    return 1;
}

void Add(CanvasData* d, Handle* drawable) {
    DrawableData* dd = Drawable(drawable);
    if (!dd) return;
    if (d->count == d->capacity) {
        const int32_t capacity = d->capacity ? d->capacity * 2 : 16;
        Handle** grown = new (std::nothrow) Handle*[capacity];
        if (!grown) return;  // out of memory: this drawable is not drawn
        for (int32_t i = 0; i < d->count; ++i) grown[i] = d->items[i];
        delete[] d->items;
        d->items = grown;
        d->capacity = capacity;
    }
    d->items[d->count++] = KZRetain(drawable);
    // A canvas made by a rebuild is never sent CANVAS_LOAD: it takes the looks its drawables
    // were made with, which are their environment's.
    if (!d->look && dd->look) d->look = KZRetain(dd->look);
    if (d->index) d->index->epoch = 0;
}

uint64_t CellKey(int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

bool Empty(const KZRect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Meets(const KZRect& a, const KZRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Build(CanvasData* d) {
    if (!d->index) d->index = new (std::nothrow) SpatialIndex;
    SpatialIndex* index = d->index;
    if (!index) return;
    index->rects.assign(static_cast<size_t>(d->count), KZRect{0, 0, 0, 0});
    index->cells.clear();
    index->large.clear();
    for (int32_t i = 0; i < d->count; ++i) {
        const KZRect r = DrawableRect(d->items[i]);
        index->rects[i] = r;
        if (Empty(r)) continue;
        const int32_t x0 = r.left >> kCellShift, x1 = (r.right - 1) >> kCellShift;
        const int32_t y0 = r.top >> kCellShift, y1 = (r.bottom - 1) >> kCellShift;
        if (static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerRect) {
            index->large.push_back(i);
            continue;
        }
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) index->cells[CellKey(x, y)].push_back(i);
    }
    index->epoch = GeometryEpoch();
}

// The drawables whose indexed rectangle meets paint, ascending (the drawing order).
const std::vector<int32_t>* Candidates(CanvasData* d, const KZRect& paint) {
    if (!d->index || d->index->epoch != GeometryEpoch()) Build(d);
    SpatialIndex* index = d->index;
    if (!index) return nullptr;
    std::vector<int32_t>& out = index->scratch;
    out.clear();
    const int64_t cellsX = ((paint.right - 1) >> kCellShift) - (paint.left >> kCellShift) + 1;
    const int64_t cellsY = ((paint.bottom - 1) >> kCellShift) - (paint.top >> kCellShift) + 1;
    if (cellsX * cellsY > static_cast<int64_t>(index->cells.size())) {
        // A paint wider than the index: every drawable, tested by its rectangle.
        for (int32_t i = 0; i < d->count; ++i)
            if (Meets(index->rects[i], paint)) out.push_back(i);
        return &out;
    }
    for (int32_t y = paint.top >> kCellShift; y <= (paint.bottom - 1) >> kCellShift; ++y) {
        for (int32_t x = paint.left >> kCellShift; x <= (paint.right - 1) >> kCellShift; ++x) {
            auto it = index->cells.find(CellKey(x, y));
            if (it == index->cells.end()) continue;
            for (int32_t i : it->second)
                if (Meets(index->rects[i], paint)) out.push_back(i);
        }
    }
    for (int32_t i : index->large)
        if (Meets(index->rects[i], paint)) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return &out;
}

void DrawAll(Handle* self, KZDC dc, const PaintContext* context) {
    if (!context || Empty(context->rect)) return;
    Picture* picture = PictureOfDC(dc);
    Painter* direct = picture ? nullptr : DirectPainter(dc, context->rect);
    Painter* painter = picture ? picture->painter() : direct;
    if (!painter) return;
    // Retained for the loop: a drawable's owner is asked for its size and visibility.
    KZRetain(self);
    CanvasData* d = Data(self);
    const KZRect paint = context->rect;
    painter->Clip(paint);
    painter->Fill(paint, CanvasLookOrDefault(self).colours[ROLE_BACKGROUND]);
    int32_t drawn = 0;
    if (d) {
        if (const std::vector<int32_t>* candidates = Candidates(d, paint)) {
            for (int32_t i : *candidates) {
                if (i >= d->count) break;  // a handler shrank the canvas
                Draw(d->items[i], painter, paint);
                ++drawn;
            }
        }
        d->lastDrawn = drawn;
    }
    if (picture) picture->CopyTo(dc, paint);
    delete direct;  // a buffered painter copies its bitmap to dc here
    KZRelease(self);
}

KZWord CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE) {
        CanvasData* d = Data(self);
        switch (selector) {
            case CANVAS_LOAD:
                if (d) {
                    Look look = DefaultLook();
                    std::string error;
                    bool missing = false;
                    // A look file that does not read is reported, never passed over: KZWLoad
                    // fails the load; a host that called KZCreateEnv itself finds the reason
                    // in KZWLastError.
                    if (!ReadLook(reinterpret_cast<const KZWChar*>(b), &look, &error, &missing) &&
                        !missing)
                        SetLastError(error);
                    Handle* object = CreateLookObject(look, reinterpret_cast<const KZWChar*>(b));
                    Handle* old = d->look;
                    d->look = object;
                    KZRelease(old);
                }
                return 0;
            case CANVAS_ADD:
                if (d) Add(d, reinterpret_cast<Handle*>(b));
                return 0;
            case CANVAS_DRAW:
                DrawAll(self, reinterpret_cast<KZDC>(a), reinterpret_cast<const PaintContext*>(b));
                return 0;
            default:
                break;
        }
    }
    return g_canvasDesc.inheritedProc(self, family, selector, a, b);
}

}  // namespace

int32_t RegisterCanvasClass() { return RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &g_canvasDesc); }

// The canvas's data for a handle that is one (the offset alone finds a block in any body).
CanvasData* CanvasOf(Handle* canvas) {
    return KZIsTypeOf(canvas, TYPE_CANVAS) ? Data(canvas) : nullptr;
}

int32_t CanvasDrawableCount(Handle* canvas) {
    CanvasData* d = CanvasOf(canvas);
    return d ? d->count : 0;
}

Handle* CanvasLook(Handle* canvas) {
    CanvasData* d = CanvasOf(canvas);
    return d ? d->look : nullptr;
}

void SetCanvasLook(Handle* canvas, Handle* lookObject) {
    CanvasData* d = CanvasOf(canvas);
    if (!d || d->look == lookObject) return;
    Handle* old = d->look;
    d->look = KZRetain(lookObject);
    KZRelease(old);
}

const Look& CanvasLookOrDefault(Handle* canvas) {
    static const Look builtIn = DefaultLook();
    const Look* look = LookOf(CanvasLook(canvas));
    return look ? *look : builtIn;
}

int32_t CanvasLastDrawn(Handle* canvas) {
    CanvasData* d = CanvasOf(canvas);
    return d ? d->lastDrawn : 0;
}

}  // namespace kzw
