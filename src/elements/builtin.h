// The fast path: the library's own element and catalog classes answered from their blocks
// instead of being sent messages. Private to the element files.
//
// Handles whose class is exactly the element's or the catalog's own, dispatching exactly as
// those classes were registered (a descriptor whose procedures were replaced since does not
// count), are "built-in". Those two classes answer the geometry getters (ELEM_GET_POS,
// ELEM_GET_SIZE, ELEM_GET_PARENT, ELEM_GET_ABS_POS, ELEM_GET_DESIGN_SIZE,
// ELEM_GET_DESIGN_ABS_POS) and ELEM_GET_ENV from the element block and do nothing else, run no
// host code for them, and list no attached objects or sub-elements (a plain element no
// catalog children either): a step may read the block instead of sending the message and gets
// the very same answer, through any handle of a shared body. A host class derived from either,
// even one registered without a procedure of its own (it runs the catalog's procedure under
// another descriptor), is always asked.
//
// Every general step sends its messages and calls this file at one named point, a Try*
// function that answers false (having done nothing) for a receiver it does not cover. A Try*
// step that runs host code asks again before each later step whether its receiver is still
// built-in: host code may give it another class (CKZSetObjType).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "elements/catalog.h"
#include "elements/element.h"
#include "platform/platform.h"
#include "runtime/registry.h"
#include "runtime/locked_list.h"
#include "runtime/object.h"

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
        return desc->messageProc == gBuiltIn.catalogProc &&
                       desc->inheritedProc == gBuiltIn.elementProc
                   ? BuiltIn::kCatalog
                   : BuiltIn::kNone;
    }
    return BuiltIn::kNone;
}

inline bool IsBuiltIn(Handle* h) { return BuiltInClassOf(h) != BuiltIn::kNone; }

// ---- questions answered from the block ----------------------------------------------------

// True when d's parent and every further ancestor are built-in and the chain ends (no
// cycle): walking up from d then reads element blocks only and nobody can tell.
inline bool AncestorsAreBuiltIn(const ElementData* d) {
    Handle* ancestor = d->parent;
    for (uint32_t level = 0; ancestor; ++level) {
        if (!IsBuiltIn(ancestor) || level >= kMaxAncestors) return false;
        ancestor = OwnElementData(ancestor)->parent;
    }
    return true;
}

// ELEM_GET_PARENT of a built-in element, into *parent.
inline bool TryBuiltInParent(Handle* element, Handle** parent) {
    if (!IsBuiltIn(element)) return false;
    *parent = OwnElementData(element)->parent;
    return true;
}

// ELEM_GET_ENV of a built-in element, into *env.
inline bool TryBuiltInEnv(Handle* element, Handle** env) {
    if (!IsBuiltIn(element)) return false;
    *env = OwnElementData(element)->env;
    return true;
}

// One of the geometry getters of a built-in element, into out (a KZPoint or KZSize).
bool TryBuiltInGeometry(Handle* element, uint32_t selector, void* out);

// One level of the climb of an absolute position: a built-in *ancestor adds its pos to *abs,
// and *ancestor becomes its parent.
inline bool TryBuiltInStepUp(Handle** ancestor, KZPoint* abs) {
    if (!IsBuiltIn(*ancestor)) return false;
    const ElementData* a = OwnElementData(*ancestor);
    *abs = KZPoint{Add32(abs->x, a->pos.x), Add32(abs->y, a->pos.y)};
    *ancestor = a->parent;
    return true;
}

// The hit test's climb when every ancestor of d is built-in: *visible (d's rectangle, d's
// absolute position being own) is cut to every ancestor's rectangle, in one climb instead of
// one per level, stopping once nothing is left.
bool TryBuiltInClipToAncestors(const ElementData* d, KZPoint own, KZRect* visible);

// Whether no one can see the placement of kind-2 objects on self: a built-in element has
// none, and when its ancestors are built-in too no one sees the climb to its position either.
inline bool NobodyHearsPlacement(Handle* self) {
    return IsBuiltIn(self) && AncestorsAreBuiltIn(OwnElementData(self));
}

// ---- lists ----------------------------------------------------------------------------------

// A built-in element lists no attached objects and no sub-elements.
inline bool ListsNothing(Handle* h) { return IsBuiltIn(h); }

LockedList* BuiltInChildList(Handle* catalog);

// The child at index i as CATA_GET answers it (null outside the list), read under the list's
// lock; the block of the next child and the handle after it are fetched into the cache
// meanwhile, for the step that follows.
inline Handle* ChildAndPrefetchNext(LockedList* list, int32_t i) {
    if (!list) return nullptr;
    PlatLockEnter(&list->itemLock);
    Handle* child = nullptr;
    if (i >= 0 && i < list->count) {
        child = AsHandle(list->items[i]);
        if (i + 1 < list->count) {
            if (Handle* next = AsHandle(list->items[i + 1])) {
                char* block = reinterpret_cast<char*>(next->body) + gBuiltIn.element->dataOffset;
                __builtin_prefetch(block);
                __builtin_prefetch(block + offsetof(ElementData, bind));
                __builtin_prefetch(block + offsetof(ElementData, designPos));
                __builtin_prefetch(block + offsetof(ElementData, halg));
            }
            if (i + 2 < list->count) __builtin_prefetch(AsHandle(list->items[i + 2]));
        }
    }
    PlatLockLeave(&list->itemLock);
    return child;
}

// The children of a built-in element as ForEachChild visits them: none for a plain element;
// a catalog's own list read as CATA_COUNT / CATA_GET answer it, the count once, then each
// index as CATA_GET answers it at that moment: a visit may run host code that changes the
// list, gives self a private body (with a list of its own) or even another class.
template <typename Visit>
bool TryBuiltInVisitChildren(Handle* self, Visit&& visit) {
    switch (BuiltInClassOf(self)) {
        case BuiltIn::kElement:
            return true;
        case BuiltIn::kCatalog: {
            LockedList* list = BuiltInChildList(self);
            const int32_t kids = list ? list->count : 0;
            for (int32_t i = 0; i < kids; ++i) {
                Handle* child = BuiltInClassOf(self) == BuiltIn::kCatalog
                                    ? ChildAndPrefetchNext(BuiltInChildList(self), i)
                                    : AsHandle(KZInterface(self, FAM_CATA, CATA_GET, i, 0));
                if (child) visit(child);
            }
            return true;
        }
        case BuiltIn::kNone:
            break;
    }
    return false;
}

// ---- steps taken in the blocks --------------------------------------------------------------

// The steps of CATA_INSERT after e joined self's list (held, listed, marked), for a built-in
// e: its parent is written in its block and its place recorded (nothing ran since self was
// located at place), and every later step that e would answer doing nothing is not taken.
bool TryBuiltInInsertSteps(Handle* self, Handle* e, const Place& place, PendingInsert* frame);

// ELEM_ATTACH_TO (self, last) as the element class answers it for a built-in child in no
// container, which a load has just created: the insertion, with the child held meanwhile.
bool TryBuiltInAttach(Handle* self, Handle* child);

// ELEM_LOAD (reader, context) of a built-in child, its answer into *loaded.
bool TryBuiltInLoad(Handle* child, Handle* reader, LoadContext* context, KZWord* loaded);

// ELEM_APPLY_SCALE (scale, none) of a built-in child: its procedure would come straight to
// the scale step (scaling.cpp, declared with the geometry steps).
KZWord ApplyScale(Handle* self, const double* scale, const KZSize* explicitSize);
inline bool TryBuiltInApplyScale(Handle* child, const double* scale) {
    if (!IsBuiltIn(child)) return false;
    ApplyScale(child, scale, nullptr);
    return true;
}

// ---- who hears an offset ---------------------------------------------------------------------

// Whether e's subtree may hold an element of a host's class: false only for a built-in
// element, or a built-in catalog whose subtree holds none. A step that reaches nothing but
// what the library's classes answer doing nothing (an offset: they have no attached objects)
// need not visit such a subtree.
inline bool MayHoldHost(Handle* e) {
    switch (BuiltInClassOf(e)) {
        case BuiltIn::kElement:
            return false;
        case BuiltIn::kCatalog:
            // The mark learns of the elements that join. One already below that CKZSetObjType
            // has given a host's class since (or a host's catalog that became the library's,
            // whose mark nobody kept) is not among them: after any class change, any subtree
            // may hold one.
            return OwnCatalogData(e)->holdsHost != 0 || ClassChanges() != 0;
        case BuiltIn::kNone:
            break;
    }
    return true;
}

// e has just joined self's list: when e's subtree may hold a host's element, so may self's
// and its containers'.
void MarkHoldsHost(Handle* self);
inline void NoteJoined(Handle* self, Handle* e) {
    if (MayHoldHost(e)) MarkHoldsHost(self);
}

// self's list has just become empty: nothing is left below.
inline void NoteEmptied(Handle* self) { OwnCatalogData(self)->holdsHost = 0; }
