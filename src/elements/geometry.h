// Shared steps of the element's geometry (geometry.cpp: positions, sizes, anchors, clipping,
// hit testing; scaling.cpp: fitting, the scale step and its layout rules). Private to the
// element files.
//
// Arithmetic: coordinates and sizes are 32-bit; sums and differences wrap around in 32 bits
// (computed unsigned, never as signed overflow); conversions from double saturate.
// Re-entrancy: every message sent from these steps may run host code that moves, resizes or
// releases the element. A step that touches the element after such a call holds a reference
// (ElementHold) and reads the data block again (OwnElementData) instead of keeping a pointer.
#pragma once

#include <stdint.h>

#include "elements/element.h"

inline int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline KZPoint AddPoints(KZPoint a, KZPoint b) { return KZPoint{Add32(a.x, b.x), Add32(a.y, b.y)}; }
inline bool SamePoint(KZPoint a, KZPoint b) { return a.x == b.x && a.y == b.y; }
inline bool SameSize(KZSize a, KZSize b) { return a.cx == b.cx && a.cy == b.cy; }

template <typename T>
inline T* FromWord(KZWord w) { return reinterpret_cast<T*>(w); }
inline KZWord ToWord(const void* p) { return reinterpret_cast<KZWord>(p); }

// A parent chain longer than this can only be a cycle made by a host (ELEM_SET_PARENT):
// climbing stops there instead of looping forever.
constexpr uint32_t kMaxAncestors = 1u << 24;

// The element's container as it answers ELEM_GET_PARENT; null when it does not say.
inline Handle* ParentOf(Handle* element) {
    Handle* parent = nullptr;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, ToWord(&parent));
    return parent;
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
    double t;                // the uniform factor, the smaller of the two
    KZPoint designPos;       // the element's
    KZSize designSize;
    KZSize parentDesignSize; // all 0 without a parent
    KZSize parentSize;
    uint8_t bind[4];         // left, top, right, bottom; nonzero = set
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
