// Shared steps of the element's geometry (geometry.cpp: positions, sizes, anchors, clipping,
// hit testing; scaling.cpp: fitting, the scale step and its layout rules). Private to the
// element files.
//
// Arithmetic: coordinates and sizes are 32-bit; sums and differences wrap around in 32 bits
// (computed unsigned, never as signed overflow); conversions from double saturate.
// Re-entrancy: every message sent from these steps may run host code that moves, resizes or
// releases the element. A step that touches the element after such a call holds a reference
// (ElementHold) and reads the data block again (OwnElementData) instead of keeping a pointer.
// The library's own classes are answered from their blocks where nobody can tell (builtin.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "elements/builtin.h"
#include "elements/element.h"
#include "platform/platform.h"
#include "runtime/locked_list.h"
#include "runtime/object.h"
#include "runtime/word.h"

inline KZPoint AddPoints(KZPoint a, KZPoint b) { return KZPoint{Add32(a.x, b.x), Add32(a.y, b.y)}; }
inline bool SamePoint(KZPoint a, KZPoint b) { return a.x == b.x && a.y == b.y; }
inline bool SameSize(KZSize a, KZSize b) { return a.cx == b.cx && a.cy == b.cy; }

// The element's container as it answers ELEM_GET_PARENT; null when it does not say.
inline Handle* ParentOf(Handle* element) {
    Handle* parent = nullptr;
    if (TryBuiltInParent(element, &parent)) return parent;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return parent;
}

// The element's environment as it answers ELEM_GET_ENV.
inline Handle* EnvOf(Handle* element) {
    Handle* env = nullptr;
    if (TryBuiltInEnv(element, &env)) return env;
    return AsHandle(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
}

// One of the geometry getters (ELEM_GET_POS, ELEM_GET_SIZE, ELEM_GET_ABS_POS,
// ELEM_GET_DESIGN_SIZE, ELEM_GET_DESIGN_ABS_POS), asked of element into out (a KZPoint or
// KZSize that the caller has set to (0, 0)); answers the getter's result.
inline KZWord AskGeometry(Handle* element, uint32_t selector, void* out) {
    if (TryBuiltInGeometry(element, selector, out)) return 1;
    return KZInterface(element, FAM_ELEM, selector, 0, reinterpret_cast<KZWord>(out));
}

// The attached objects of a kind, the sub-elements, and the children, as ForEachAttached and
// ForEachChild visit them, without asking a built-in class for lists it cannot have.
template <typename Visit>
void VisitAttached(Handle* self, int32_t kind, Visit&& visit) {
    if (ListsNothing(self)) return;
    ForEachAttached(self, kind, visit);
}
template <typename Visit>
void VisitSubElements(Handle* self, Visit&& visit) {
    if (ListsNothing(self)) return;
    const int32_t subs =
        static_cast<int32_t>(KZInterface(self, FAM_ELEM, ELEM_COUNT_SUBELEMS, 0, 0));
    for (int32_t i = 0; i < subs; ++i) {
        Handle* sub = FromWord<Handle>(KZInterface(self, FAM_ELEM, ELEM_GET_SUBELEM, i, 0));
        if (sub) visit(sub);
    }
}
template <typename Visit>
void VisitChildren(Handle* self, Visit&& visit) {
    if (TryBuiltInVisitChildren(self, visit)) return;
    ForEachChild(self, visit);
}

// trunc toward zero into 32 bits. Values beyond the 32-bit range saturate to its nearest end
// (the plain conversion would be undefined); not-a-number gives 0.
int32_t TruncToInt32(double v);

// A scale factor too small to lay anything out: below 0.001, not a number, or infinite (a
// root design size with a 0 component gives an infinite factor, whose layout would mean
// nothing).
inline bool FactorTooSmall(double f) { return !(f >= 0.001 && f <= 1.7976931348623157e308); }

// The element's rectangle in window coordinates, right and bottom exclusive.
inline KZRect WindowRect(KZPoint abs, KZSize size) {
    return KZRect{abs.x, abs.y, Add32(abs.x, size.cx), Add32(abs.y, size.cy)};
}

// ComputeAbsPos: the element's own pos, read from d, plus the answers of every ancestor to
// ELEM_GET_POS, climbing from d->parent with ELEM_GET_PARENT. Only d's fields are read before
// the first message.
KZPoint ComputeAbsPos(const ElementData* d);

// ENV_MARK_REDRAW to the element's environment, if it has one.
void MarkRedraw(Handle* self);

// InvalidateSelf: ENV_INVALIDATE with the element's rectangle in window coordinates; nothing
// without an environment.
void InvalidateSelf(Handle* self);

// Collapse: an element that would come out empty shrinks to (0, 0); when it was not empty its
// old area is repainted. Position, cachedAbsPos, attached objects and children stay.
void Collapse(Handle* self);

// The layout rules of the scale step without an explicit size: a pure function of its inputs.
struct LayoutInputs {
    double t;           // the uniform factor, the smaller of the two
    KZPoint designPos;  // the element's
    KZSize designSize;
    KZSize parentDesignSize;  // all 0 without a parent
    KZSize parentSize;
    uint8_t bind[4];  // left, top, right, bottom; nonzero = set
    int32_t maxr;
    int32_t halg;
};
enum class LayoutOutcome { kPlaced, kNoHeight, kNoWidth };
// Fills pos and size when the element is placed; kNoHeight / kNoWidth when that extent comes
// out 0 or less (the height is decided before the width is computed).
LayoutOutcome ComputeLayout(const LayoutInputs& in, KZPoint* pos, KZSize* size);

// The scaling selectors (scaling.cpp).
KZWord Fit(Handle* self, KZWord a, KZWord b);
KZWord ApplyScale(Handle* self, const double* scale, const KZSize* explicitSize);
void ComputeRootScale(Handle* self, double scale[2]);
KZWord Rescale(Handle* self);
KZWord MakeRelative(Handle* self);
