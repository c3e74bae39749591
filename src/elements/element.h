// The element's data block and the helpers that the element's other files (geometry,
// attributes) and the catalog share. Private to the library.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kzui/kzui.h"
#include "runtime/handle_hold.h"
#include "runtime/object.h"
#include "runtime/word.h"
#include "builtin_classes.h"

// The element class's descriptor (element.cpp), the same record ElementClassDesc answers: a
// static record, so the pointer is a constant; registration fixes its dataOffset before any
// element exists.
extern ClassDesc* const kElementClass;

// Coordinates are 32-bit and wrap like the platform's integers: computed unsigned, so that an
// extreme value never overflows a signed type.
inline int32_t Add32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// An element name: at most kMaxElementName bytes, always NUL-terminated within its buffer.
constexpr int32_t kElementNameBuffer = 256;
constexpr int32_t kMaxElementName = kElementNameBuffer - 1;

// The element's data block. Field order is fixed; handles and words are pointer-sized,
// numbers are 32-bit. parent and env are borrowed: no reference is held for either.
struct ElementData {
    Handle* parent;  // the containing catalog; written only by ELEM_SET_PARENT
    KZWord tag;      // the host's; never read by the library
    Handle* env;     // the environment showing the element
    KZPoint pos;     // relative to the parent's top-left corner
    KZSize size;
    ElementCallback callback;       // called only through ELEM_CALL
    KZWord userData;                // the callback's fourth argument
    uint8_t bind[4];                // anchors left, top, right, bottom; nonzero = set
    int32_t visibility;             // tri-state; only TRI_ON counts as on
    int32_t enable;                 // tri-state; only TRI_ON counts as on
    char name[kElementNameBuffer];  // NUL-terminated, at most kMaxElementName characters
    uint32_t flags;                 // EF_*
    int32_t lnbk;
    int32_t abbr;
    KZPoint designPos;
    KZSize designSize;
    KZPoint cachedAbsPos;  // absolute position as of the last put-position or scale step
    int32_t maxr;          // maximum horizontal stretch ratio in percent; 0 = no limit
    int32_t halg;          // alignment when maxr limits the width
    // The catalog whose child list holds the element, or null: the list's own mark, kept by
    // the catalog alone (set with the entry, cleared when the entry goes), so that whether an
    // element is listed anywhere is known without searching a list. A copy starts unlisted.
    Handle* listedIn;
};

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(ElementData) == 352, "the element block of the 32-bit interface");
static_assert(offsetof(ElementData, bind) == 36, "bind after the callback and its user data");
static_assert(offsetof(ElementData, name) == 48, "name after the two switches");
static_assert(offsetof(ElementData, flags) == 304, "flags after the 256-byte name");
static_assert(offsetof(ElementData, halg) == 344, "halg last of the fields hosts read");
#endif

// The two ways to an element block. They differ in the check only:
//
// OwnElementData: no class check. For a handle whose class is the element class or one derived
// from it (the block lies at the element descriptor's offset in every such body): the handle a
// procedure or callback of the element class or of a subclass was given, or one the caller has
// checked already (builtin.h). Null for null only.
inline ElementData* OwnElementData(Handle* self) {
    if (!self) return nullptr;
    return reinterpret_cast<ElementData*>(reinterpret_cast<char*>(self->body) +
                                          kElementClass->dataOffset);
}

// ElementDataOf: class-checked, null for null and for anything that is not an element. For
// handles that come from outside (children, hosts).
inline ElementData* ElementDataOf(Handle* h) {
    return static_cast<ElementData*>(CKZGetObjData(TYPE_ELEM, h));
}

// A parent chain longer than this can only be a cycle made by a host (ELEM_SET_PARENT):
// climbing stops there instead of looping forever.
constexpr uint32_t kMaxAncestors = 1u << 24;

// Elements hold themselves (and the children they pass things to) across handlers that may
// release them.
using ElementHold = HandleHold;

// Visits the children of an element: its sub-elements (index 0 .. ELEM_COUNT_SUBELEMS - 1,
// fetched with ELEM_GET_SUBELEM), then its catalog children (CATA_COUNT / CATA_GET). Both are
// asked of the element itself through KZInterface, so the most derived class answers. Each
// count is asked once before its loop; null children are skipped. The handles are borrowed.
template <typename Visit>
void ForEachChild(Handle* self, Visit&& visit) {
    const int32_t subs =
        static_cast<int32_t>(KZInterface(self, FAM_ELEM, ELEM_COUNT_SUBELEMS, 0, 0));
    for (int32_t i = 0; i < subs; ++i) {
        Handle* child =
            reinterpret_cast<Handle*>(KZInterface(self, FAM_ELEM, ELEM_GET_SUBELEM, i, 0));
        if (child) visit(child);
    }
    const int32_t kids = static_cast<int32_t>(KZInterface(self, FAM_CATA, CATA_COUNT, 0, 0));
    for (int32_t i = 0; i < kids; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(self, FAM_CATA, CATA_GET, i, 0));
        if (child) visit(child);
    }
}

// Visits the attached objects of one kind (ELEM_COUNT_ATTACHED / ELEM_GET_ATTACHED, asked of
// the element itself); the count is asked once, nulls are skipped, the handles are borrowed.
template <typename Visit>
void ForEachAttached(Handle* self, int32_t kind, Visit&& visit) {
    const int32_t count =
        static_cast<int32_t>(KZInterface(self, FAM_ELEM, ELEM_COUNT_ATTACHED, kind, 0));
    for (int32_t i = 0; i < count; ++i) {
        Handle* object =
            reinterpret_cast<Handle*>(KZInterface(self, FAM_ELEM, ELEM_GET_ATTACHED, kind, i));
        if (object) visit(object);
    }
}

// The geometry selectors of FAM_ELEM (positions, sizes, anchors, scaling, clipping, hit
// testing), answered for the element class. data is self's block.
KZWord ElementGeometry(Handle* self, ElementData* data, uint32_t selector, KZWord a, KZWord b);

// ELEM_LOAD (reader, context) as the element class answers it: the context's environment is
// stored, then the attribute block read.
KZWord LoadElement(Handle* self, ElementData* data, KZWord reader, KZWord context);

// Reads the element's attribute block from the reader (after ELEM_LOAD has stored the
// environment): 1 when the block was read through its closing brace, 0 on failure.
KZWord LoadElementAttributes(Handle* self, ElementData* data, Handle* reader);

// Ends a step that may have taken elements out of their environment (a move, a catalog's
// destruction, an environment letting its root go): an element that left its environment
// while it held the capture or the hover, and is still alive and without one, gives the slot
// up through KZUISetGValue, hearing of it as the slots tell (capture first, then hover).
// Elements destroyed meanwhile had their slots emptied quietly and are not told.
void ReleaseSlotsLeftBehind();
