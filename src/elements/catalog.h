// The catalog's data block and the pieces that its two files (catalog.cpp: the class, the
// child list and loading; catalog_walk.cpp: the tree walk and callback binding) share.
// Private to the library.
#pragma once

#include "kzui/kzui.h"
#include "builtin_classes.h"
#include "runtime/locked_list.h"

// The catalog's data block: one word.
//
// children: the child handles in tree order (index 0 lies at the bottom). The catalog owns
// the list (init creates it, finish destroys it, a copy gets its own) and holds one reference
// to every entry. Entries are never null and a handle occurs at most once. The list is null
// only when it could not be allocated; every step then behaves as for an empty catalog and
// refuses insertions.
struct CatalogData {
    LockedList* children;
};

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

// CATA_WALK (flags, request): visits the tree below self in the order the flags select.
void WalkTree(Handle* self, uint32_t flags, const WalkRequest* request);

// CATA_BIND_CALLBACKS (row count, rows): answers 0 in every case.
KZWord BindCallbacks(Handle* self, int32_t count, const CallbackBinding* rows);
