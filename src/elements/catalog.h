// The catalog's data block and the pieces that its two files (catalog.cpp: the class, the
// child list and loading; catalog_walk.cpp: the tree walk and callback binding) share.
// Private to the library.
#pragma once

#include "kzui/kzui.h"
#include "builtin_classes.h"
#include "runtime/locked_list.h"

// The catalog's data block: the child list first (a host reading the block through
// CKZGetObjData finds it at offset 0), then the bookkeeping of the catalog's place.
//
// children: the child handles in tree order (index 0 lies at the bottom). The catalog owns
// the list (init creates it, finish destroys it, a copy gets its own) and holds one reference
// to every entry. Entries are never null and a handle occurs at most once. The list is null
// only when it could not be allocated; every step then behaves as for an empty catalog and
// refuses insertions.
//
// The other words are the catalog's bookkeeping of its place in the tree, kept so that an
// insertion is checked against CATA_MAX_DEPTH without climbing to the root or walking the
// joining subtree each time:
// placeEpoch, depth, root, hostAbove: the catalog's number of containers, the root of its
// tree and whether any container above it is of a host's class, as of tree epoch
// placeEpoch. They hold only while that epoch is the current one (TreeEpoch):
// the epoch moves on whenever an element with children of its own changes its container or
// CKZSetObjType has given anything another class, and a catalog that changes its container
// alone forgets its own record (NoteNewParent).
// holdsHost: the subtree may hold an element of a host's class (a catalog of the library's
// own class without it can let a propagated offset go: nobody below would hear it). Set when
// such an element joins the subtree, never cleared while the catalog has children: it may say
// yes for nothing, never no for something. It does not learn of an element in the subtree
// that CKZSetObjType turns into a host's class, so after any class change it is not trusted
// (MayHoldHost).
struct CatalogData {
    LockedList* children;
    uint64_t placeEpoch;
    int32_t depth;
    Handle* root;
    uint32_t hostAbove;  // part of the record: a container above is of a host's class
    uint32_t holdsHost;
};

// The current tree epoch; 0 is never one, so a record of epoch 0 holds nothing. 64 bits:
// the count can never come round to an epoch a stale record still names.
uint64_t TreeEpoch();
// Moves the count to epoch (never 0), as if that many steps had been taken: for tests of
// records that an earlier epoch left behind.
void SetTreeEpoch(uint64_t epoch);

// Whether inserting e into container would be refused for the shape of the trees alone: a
// cycle (container is e or lies below it) or an element deeper than CATA_MAX_DEPTH. Asked
// by ELEM_ATTACH_TO before e leaves its old container, so that such a move changes nothing;
// false for a container that is not a catalog. Reads the blocks only and sends nothing.
bool JoinBreaksTree(Handle* container, Handle* e);

// Called whenever e's container link has just changed (set or cleared): the records of
// places that depended on it stop holding.
void NoteNewParent(Handle* e);

// The catalog block of a handle the catalog class (or a subclass) is running for: descriptor
// lookup, no class check.
inline CatalogData* OwnCatalogData(Handle* self) {
    return static_cast<CatalogData*>(CKZGetObjDataC(CatalogClassDesc(), self));
}

// The catalog block of any handle: class-checked; null for null and for non-catalogs.
inline CatalogData* CatalogDataOf(Handle* h) {
    return static_cast<CatalogData*>(CKZGetObjData(TYPE_CATA, h));
}

// The child list of any handle, or null (not a catalog, or a catalog without a list).
inline LockedList* ChildrenOf(Handle* h) {
    CatalogData* data = CatalogDataOf(h);
    return data ? data->children : nullptr;
}

// The place of a catalog in its tree, as its record keeps it.
struct Place {
    int32_t depth;   // containers above
    Handle* root;    // the end of the container chain
    bool hostAbove;  // one of the containers is of a host's class
};

// Records h's place as of the current epoch; nothing for a handle that is not a catalog.
void RecordPlace(Handle* h, const Place& place);

// The steps an insertion takes, which the fast path (builtin.cpp) takes as well.
void SendEnv(Handle* element, Handle* env);  // ELEM_SET_ENV
void LeaveEnvRoot(Handle* e);                // an element that becomes a child stops being a root

// An insertion under way, from the moment the element is listed until its offset step.
//
// The steps of an insertion run host code (the element's handlers, its subtree's, a host
// container's position query), and that code may insert elements into the joining subtree (a
// list that fills itself when it gets its environment) or take the element out again. Until
// the offset step, the joining subtree's drawables stand where they stood before it joined:
// relative to no container above element. So an element that joins it meanwhile must be
// offset only as far as element (the offset step brings the rest to it with the subtree), and
// a removal meanwhile must not take back an offset that was never given.
//
// The frames live on the stack of the insertions, chained innermost first; offsetPending
// drops when the offset step is sent, or when the step will never be sent (the fast path
// leaves it out for a subtree that nobody hears).
struct PendingInsert {
    Handle* element;
    Handle* container;
    bool offsetPending;
    PendingInsert* outer;
};

class PendingInsertScope {
public:
    PendingInsertScope(Handle* element, Handle* container);
    ~PendingInsertScope();
    PendingInsertScope(const PendingInsertScope&) = delete;
    PendingInsertScope& operator=(const PendingInsertScope&) = delete;
    PendingInsert& frame() { return frame_; }

private:
    PendingInsert frame_;
};

// The absolute position that the drawables of from's subtree are still short of: that of the
// container of the lowest insertion under way on the chain from `from` up to its root whose
// offset step is still to come; (0, 0) when there is none (the common case costs nothing).
// The offset an element joining container x must get is AbsPos(x) less OffsetShortfall(x);
// the offset a leaving child must give back is AbsPos(parent) less OffsetShortfall(child).
KZPoint OffsetShortfall(Handle* from);

// Whether e is still self's child: listed, and naming self as its container. A handler run
// by an insertion's or a removal's step may have taken it out or moved it on.
bool StillChild(Handle* self, Handle* e);

// After an insertion's environment step, for an element that left the catalog while it was
// told the catalog's environment: a handler that moved it and then passed the old message on
// left it with the environment of the tree it left. The place it ended in decides: its new
// container's environment, or none in no container (unless it is an environment's root).
void SettleEnvironment(Handle* e);

// CATA_INSERT (e, pos) and ELEM_LOAD (reader, context) as the catalog class answers them.
KZWord CatalogInsert(Handle* self, Handle* e, KZWord pos);
KZWord CatalogLoad(Handle* self, KZWord a, KZWord b);

// CATA_WALK (flags, request): visits the tree below self in the order the flags select.
void WalkTree(Handle* self, uint32_t flags, const WalkRequest* request);

// CATA_BIND_CALLBACKS (row count, rows): answers 0 in every case.
KZWord BindCallbacks(Handle* self, int32_t count, const CallbackBinding* rows);
