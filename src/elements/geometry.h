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

#include <stddef.h>
#include <stdint.h>

#include "elements/element.h"
#include "platform/platform.h"
#include "runtime/locked_list.h"
#include "runtime/object.h"
#include "runtime/word.h"

inline KZPoint AddPoints(KZPoint a, KZPoint b) { return KZPoint{Add32(a.x, b.x), Add32(a.y, b.y)}; }
inline bool SamePoint(KZPoint a, KZPoint b) { return a.x == b.x && a.y == b.y; }
inline bool SameSize(KZSize a, KZSize b) { return a.cx == b.cx && a.cy == b.cy; }

// A parent chain longer than this can only be a cycle made by a host (ELEM_SET_PARENT):
// climbing stops there instead of looping forever.
constexpr uint32_t kMaxAncestors = 1u << 24;

// Handles whose class is exactly the element's or the catalog's own, dispatching exactly as
// those classes were registered (a descriptor whose procedures were replaced since does not
// count). Those two classes answer the geometry getters (ELEM_GET_POS, ELEM_GET_SIZE,
// ELEM_GET_PARENT, ELEM_GET_ABS_POS, ELEM_GET_DESIGN_SIZE, ELEM_GET_DESIGN_ABS_POS) from the
// element block and do nothing else, run no host code for them, and list no attached objects
// or sub-elements (a plain element no catalog children either): a step may read the block
// instead of sending the message and gets the very same answer, through any handle of a
// shared body. A host class derived from either, even one registered without a procedure of
// its own (it runs the catalog's procedure under another descriptor), is always asked.
enum class BuiltIn { kNone, kElement, kCatalog };

struct BuiltInClasses {
    const ClassDesc* element;
    const ClassDesc* catalog;
    KZMessageProc elementProc;  // the procedures as the library defines them
    KZMessageProc catalogProc;
};
extern const BuiltInClasses gBuiltIn;

inline BuiltIn BuiltInClassOf(Handle* h) {
    if (!h) return BuiltIn::kNone;
    const ClassDesc* desc = h->body->desc;
    if (desc == gBuiltIn.element) {
        return desc->messageProc == gBuiltIn.elementProc ? BuiltIn::kElement : BuiltIn::kNone;
    }
    if (desc == gBuiltIn.catalog) {
        return desc->messageProc == gBuiltIn.catalogProc && desc->inheritedProc == gBuiltIn.elementProc
                   ? BuiltIn::kCatalog
                   : BuiltIn::kNone;
    }
    return BuiltIn::kNone;
}

// The element block of a handle of a built-in class, null for any other handle.
inline ElementData* BuiltInData(Handle* h) {
    if (BuiltInClassOf(h) == BuiltIn::kNone) return nullptr;
    return reinterpret_cast<ElementData*>(reinterpret_cast<char*>(h->body) + gBuiltIn.element->dataOffset);
}

// The element block of a handle the element class or a subclass runs for (OwnElementData
// without the calls): self is never null.
inline ElementData* OwnData(Handle* self) {
    return reinterpret_cast<ElementData*>(reinterpret_cast<char*>(self->body) + gBuiltIn.element->dataOffset);
}

// True when d's parent and every further ancestor are of the built-in classes and the chain
// ends (no cycle): walking up from d then reads element blocks only and nobody can tell.
inline bool AncestorsAreBuiltIn(const ElementData* d) {
    Handle* ancestor = d->parent;
    for (uint32_t level = 0; ancestor; ++level) {
        const ElementData* a = BuiltInData(ancestor);
        if (!a || level >= kMaxAncestors) return false;
        ancestor = a->parent;
    }
    return true;
}

// The element's container as it answers ELEM_GET_PARENT; null when it does not say.
inline Handle* ParentOf(Handle* element) {
    if (const ElementData* d = BuiltInData(element)) return d->parent;
    Handle* parent = nullptr;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return parent;
}

// One of the geometry getters above, asked of element into out (a KZPoint or KZSize that
// the caller has set to (0, 0)); answers the getter's result.
KZWord AskGeometry(Handle* element, uint32_t selector, void* out);

// The attached objects of a kind, and the children, as ForEachAttached and ForEachChild visit
// them, without asking a built-in class for lists it cannot have. A built-in catalog's own
// child list is read as CATA_COUNT / CATA_GET answer it: the count once, then by index.
template <typename Visit>
void VisitAttached(Handle* self, int32_t kind, Visit&& visit) {
    if (BuiltInClassOf(self) == BuiltIn::kNone) ForEachAttached(self, kind, visit);
}
template <typename Visit>
void VisitSubElements(Handle* self, Visit&& visit) {
    if (BuiltInClassOf(self) != BuiltIn::kNone) return;
    const int32_t subs = static_cast<int32_t>(KZInterface(self, FAM_ELEM, ELEM_COUNT_SUBELEMS, 0, 0));
    for (int32_t i = 0; i < subs; ++i) {
        Handle* sub = FromWord<Handle>(KZInterface(self, FAM_ELEM, ELEM_GET_SUBELEM, i, 0));
        if (sub) visit(sub);
    }
}
LockedList* BuiltInChildList(Handle* catalog);
// The child at index i as CATA_GET answers it (null outside the list), read under the list's
// lock; the block of the next child and the handle after it are fetched into the cache
// meanwhile, for the step that follows.
inline Handle* ChildAndPrefetchNext(LockedList* list, int32_t i) {
    if (!list) return nullptr;
    PlatLockEnter(&list->itemLock);
    Handle* child = nullptr;
    if (i >= 0 && i < list->count) {
        child = FromWord<Handle>(list->items[i]);
        if (i + 1 < list->count) {
            if (Handle* next = FromWord<Handle>(list->items[i + 1])) {
                char* block = reinterpret_cast<char*>(next->body) + gBuiltIn.element->dataOffset;
                __builtin_prefetch(block);
                __builtin_prefetch(block + offsetof(ElementData, bind));
                __builtin_prefetch(block + offsetof(ElementData, designPos));
                __builtin_prefetch(block + offsetof(ElementData, halg));
            }
            if (i + 2 < list->count) __builtin_prefetch(FromWord<Handle>(list->items[i + 2]));
        }
    }
    PlatLockLeave(&list->itemLock);
    return child;
}
template <typename Visit>
void VisitChildren(Handle* self, Visit&& visit) {
    switch (BuiltInClassOf(self)) {
        case BuiltIn::kElement:
            return;
        case BuiltIn::kCatalog: {
            // The count once, as CATA_COUNT answers it; then each index as CATA_GET answers
            // it at that moment: a visit may run host code that changes the list, gives self
            // a private body (with a list of its own) or even another class.
            LockedList* list = BuiltInChildList(self);
            const int32_t kids = list ? list->count : 0;
            for (int32_t i = 0; i < kids; ++i) {
                Handle* child = BuiltInClassOf(self) == BuiltIn::kCatalog
                                    ? ChildAndPrefetchNext(BuiltInChildList(self), i)
                                    : FromWord<Handle>(KZInterface(self, FAM_CATA, CATA_GET, i, 0));
                if (child) visit(child);
            }
            return;
        }
        case BuiltIn::kNone:
            ForEachChild(self, visit);
            return;
    }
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
