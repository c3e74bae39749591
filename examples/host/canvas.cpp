// The canvas (type 5): the drawables of one environment's tree, drawn in the order the
// environment handed them over, so that later (inner, higher) elements lie on top.
#include "canvas.h"

#include <new>

#include "drawable.h"
#include "painter.h"

namespace kzsample {
namespace {

struct CanvasData {
    Handle** items;  // one reference each, taken by CANVAS_ADD
    int32_t count;
    int32_t capacity;
    Look look;
};

// Every rebuild replaces an environment's canvas by a fresh one that is never sent
// CANVAS_LOAD, so the looks loaded last are kept for the class and a new canvas starts with
// them.
Look g_lastLook = DefaultLook();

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
    CanvasFinish,        // finish: releases the drawables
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
    d->look = g_lastLook;
    return 1;
}

KZWord CanvasFinish(Handle* self) {
    CanvasData* d = Data(self);
    if (!d) return 0;
    Handle** items = d->items;
    const int32_t count = d->count;
    d->items = nullptr;
    d->count = d->capacity = 0;
    for (int32_t i = 0; i < count; ++i) KZRelease(items[i]);
    delete[] items;
    return 1;
}

void Add(CanvasData* d, Handle* drawable) {
    if (!drawable || !Drawable(drawable)) return;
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
}

void DrawAll(Handle* self, KZDC dc, const PaintContext* context) {
    PainterScope scope(dc);
    Painter* painter = scope.get();
    if (!painter || !context) return;
    // Retained for the loop: a drawable's owner is asked for its size and visibility.
    KZRetain(self);
    CanvasData* d = Data(self);
    painter->Clip(context->rect);
    painter->Fill(context->rect, d->look.colours[ROLE_BACKGROUND]);
    for (int32_t i = 0; d && i < d->count; ++i) Draw(d->items[i], painter, d->look, context->rect);
    KZRelease(self);
}

KZWord CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE) {
        CanvasData* d = Data(self);
        switch (selector) {
            case CANVAS_LOAD:
                if (d) {
                    d->look = DefaultLook();
                    ReadLook(reinterpret_cast<const KZWChar*>(b), &d->look);
                    g_lastLook = d->look;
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

int32_t CanvasDrawableCount(Handle* canvas) {
    CanvasData* d = Data(canvas);
    return d ? d->count : 0;
}

const Look& CurrentLook() { return g_lastLook; }

}  // namespace kzsample
