// LockedList: the library's one container, a growable array of words guarded by two
// re-entrant locks, with registered cursors that stay valid while items are inserted and
// removed under them. The list never retains, releases or frees what its items refer to.
//
// Lock order: the item lock is always taken before the cursor lock and released after it;
// AttachCursor / DetachCursor take the cursor lock alone. Both locks are re-entrant, so a
// comparison callback (which runs under the item lock) may read the list, but must not insert
// into or remove from the list it is searching.
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"
#include "platform/platform.h"

struct ListCursor;

struct LockedList {
    KZWord* items;        // heap storage; null until the first insertion
    int32_t count;        // items 0 .. count-1 are meaningful; may be read without a lock
    int32_t capacity;     // slots in items: 0 at creation, always a multiple of 4
    PlatLock itemLock;    // guards items, count, capacity and the cursor positions
    PlatLock cursorLock;  // guards the cursor chain
    ListCursor* cursors;  // registered cursors, most recently attached first
    int32_t reserved;     // slots actually allocated: at least capacity, grown geometrically
};

// A walk position on a list, owned by its user (normally a local variable). In a forward walk
// position is the index of the item last returned; in a backward walk the index of the next
// item to return. Inserts and removals adjust it, so walks survive changes made meanwhile.
struct ListCursor {
    ListCursor* next;
    LockedList* list;  // null once detached
    int32_t position;
};

// compare(item, key): negative when the item orders before the key, 0 on a match, positive
// after. The item comes first.
typedef int32_t (*ListCompare)(KZWord item, KZWord key);

// Orders words as unsigned numbers: type ids at or above 0x80000000 sort after all others.
// Words hold 32-bit type ids zero-extended, so the pointer-sized comparison keeps that order.
int32_t CompareUnsigned(KZWord item, KZWord key);

void CreateList(LockedList* list);
void DestroyList(LockedList* list);  // detaches every cursor, frees the array
// A list record of its own on the heap, created; null when it cannot be allocated. FreeList
// destroys and frees one (null is ignored).
LockedList* NewList();
void FreeList(LockedList* list);
int32_t InsertAt(LockedList* list, int32_t index, KZWord item);
// Fails only for an index outside 0 .. count-1: a shrink that cannot allocate keeps the
// larger array.
int32_t RemoveAt(LockedList* list, int32_t index);
KZWord GetAt(LockedList* list, int32_t index);
int32_t SetAt(LockedList* list, int32_t index, KZWord item);
int32_t FindSorted(LockedList* list, KZWord key, ListCompare compare, int32_t* outIndex);
int32_t FindLinear(LockedList* list, KZWord key, ListCompare compare, int32_t* outIndex);
// FindLinear for an item equal to key, word for word: the same answers as with
// CompareUnsigned, without a call per item.
int32_t FindWord(LockedList* list, KZWord key, int32_t* outIndex);
void AttachCursor(LockedList* list, ListCursor* cursor);
void DetachCursor(LockedList* list, ListCursor* cursor);

// A cursor created on a list starts at LIST_POS_START and is attached; on a null list it stays
// detached. Discarding detaches it if it is still attached.
void CreateCursor(ListCursor* cursor, LockedList* list);
void DiscardCursor(ListCursor* cursor);
int32_t StepForward(ListCursor* cursor, KZWord* outItem);
int32_t StepBackward(ListCursor* cursor, KZWord* outItem);

// A cursor that is discarded when it goes out of scope.
class ScopedCursor {
public:
    explicit ScopedCursor(LockedList* list) { CreateCursor(&cursor_, list); }
    ~ScopedCursor() { DiscardCursor(&cursor_); }
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
    // Positions the cursor for a backward walk from the last item.
    void FromEnd() { cursor_.position = LIST_POS_END; }
    bool Next(KZWord* item) { return StepForward(&cursor_, item) != 0; }
    bool Previous(KZWord* item) { return StepBackward(&cursor_, item) != 0; }
    ListCursor* get() { return &cursor_; }

private:
    ListCursor cursor_;
};
