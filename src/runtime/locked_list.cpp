// LockedList and ListCursor. The capacity the list reports moves in steps of 4 slots: it grows
// when an insertion finds it full and shrinks by one step only when more than 8 slots would be
// free before a removal. Beneath it the array itself is reserved geometrically (doubling), so
// that appending n items costs time linear in n in any heap, also one too fragmented to grow a
// block in place: an insertion allocates only when the reported capacity passes the reserved
// slots, and that one allocation failing fails the insertion with nothing changed. The array
// is given back in halves once a quarter of it is in use; a removal never fails for lack of
// memory (a shrink that cannot be had keeps the larger array).
#include "runtime/locked_list.h"

#include <string.h>

namespace {

constexpr int32_t kStep = 4;
// The largest array: a slot count that stays a 32-bit number, a multiple of the step, and
// whose byte size fits size_t.
constexpr size_t kSlotsBySize = SIZE_MAX / sizeof(KZWord);
constexpr int32_t kMaxSlots =
    (kSlotsBySize < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(kSlotsBySize)
                                                   : INT32_MAX) /
    kStep * kStep;

// Releases both list locks in the reverse of their taking order.
void LeaveBoth(LockedList* list) {
    PlatLockLeave(&list->cursorLock);
    PlatLockLeave(&list->itemLock);
}

// The slots to reserve for a capacity that has outgrown the reserved ones: twice what is
// reserved, at least the capacity, at most kMaxSlots.
int32_t Reserve(int32_t reserved, int32_t capacity) {
    const int32_t doubled = reserved > kMaxSlots / 2 ? kMaxSlots : reserved * 2;
    return doubled > capacity ? doubled : capacity;
}

}  // namespace

int32_t CompareUnsigned(KZWord item, KZWord key) {
    const uintptr_t a = static_cast<uintptr_t>(item);
    const uintptr_t b = static_cast<uintptr_t>(key);
    return a < b ? -1 : (a == b ? 0 : 1);
}

void CreateList(LockedList* list) {
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
    list->reserved = 0;
    list->cursors = nullptr;
    PlatLockInit(&list->itemLock);
    PlatLockInit(&list->cursorLock);
}

void DestroyList(LockedList* list) {
    // One cursor lock round trip per detached cursor. Nobody may use a list that is being
    // destroyed, so the head is read outside the lock only to decide whether to go on.
    while (list->cursors) {
        PlatLockEnter(&list->cursorLock);
        ListCursor* cursor = list->cursors;
        if (cursor) {
            list->cursors = cursor->next;
            cursor->next = nullptr;
            cursor->list = nullptr;
        }
        PlatLockLeave(&list->cursorLock);
    }
    PlatHeapFree(list->items);
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
    list->reserved = 0;
    PlatLockDelete(&list->itemLock);
    PlatLockDelete(&list->cursorLock);
}

LockedList* NewList() {
    auto* list = static_cast<LockedList*>(PlatHeapAlloc(sizeof(LockedList)));
    if (list) CreateList(list);
    return list;
}

void FreeList(LockedList* list) {
    if (!list) return;
    DestroyList(list);
    PlatHeapFree(list);
}

int32_t InsertAt(LockedList* list, int32_t index, KZWord item) {
    PlatLockEnter(&list->itemLock);
    PlatLockEnter(&list->cursorLock);
    if (index < 0 || index > list->count) {
        LeaveBoth(list);
        return 0;
    }
    if (list->count >= list->capacity) {
        if (list->capacity > kMaxSlots - kStep) {
            LeaveBoth(list);
            return 0;
        }
        const int32_t slots = list->capacity + kStep;
        if (slots > list->reserved) {
            const int32_t reserve = Reserve(list->reserved, slots);
            void* grown =
                PlatHeapRealloc(list->items, sizeof(KZWord) * static_cast<size_t>(reserve));
            if (!grown) {  // the old array is intact
                LeaveBoth(list);
                return 0;
            }
            list->items = static_cast<KZWord*>(grown);
            list->reserved = reserve;
        }
        list->capacity = slots;
    }
    if (index < list->count) {
        memmove(list->items + index + 1, list->items + index,
                sizeof(KZWord) * static_cast<size_t>(list->count - index));
    }
    list->items[index] = item;
    list->count++;
    for (ListCursor* c = list->cursors; c; c = c->next) {
        if (c->position >= index) c->position++;
    }
    LeaveBoth(list);
    return 1;
}

int32_t RemoveAt(LockedList* list, int32_t index) {
    PlatLockEnter(&list->itemLock);
    PlatLockEnter(&list->cursorLock);
    if (index < 0 || index >= list->count) {
        LeaveBoth(list);
        return 0;
    }
    if (list->count < list->capacity - 2 * kStep) {
        list->capacity -= kStep;
        // Every item still fits in half the array once a quarter of it is in use. A shrink
        // that cannot be had keeps the larger array: the removal goes on, so that a removal
        // never fails for lack of memory and no caller is left holding an entry that names a
        // handle it has already let go. A later removal tries again.
        const int32_t half = list->reserved / 2 / kStep * kStep;
        if (list->capacity <= list->reserved / 4 && half >= list->capacity) {
            if (void* shrunk =
                    PlatHeapRealloc(list->items, sizeof(KZWord) * static_cast<size_t>(half))) {
                list->items = static_cast<KZWord*>(shrunk);
                list->reserved = half;
            }
        }
    }
    if (index + 1 < list->count) {
        memmove(list->items + index, list->items + index + 1,
                sizeof(KZWord) * static_cast<size_t>(list->count - index - 1));
    }
    list->count--;
    for (ListCursor* c = list->cursors; c; c = c->next) {
        if (c->position >= index) c->position--;
    }
    LeaveBoth(list);
    return 1;
}

KZWord GetAt(LockedList* list, int32_t index) {
    PlatLockEnter(&list->itemLock);
    const KZWord item = (index >= 0 && index < list->count) ? list->items[index] : 0;
    PlatLockLeave(&list->itemLock);
    return item;
}

int32_t SetAt(LockedList* list, int32_t index, KZWord item) {
    PlatLockEnter(&list->itemLock);
    int32_t done = 0;
    if (index >= 0 && index < list->count) {
        list->items[index] = item;
        done = 1;
    }
    PlatLockLeave(&list->itemLock);
    return done;
}

int32_t FindSorted(LockedList* list, KZWord key, ListCompare compare, int32_t* outIndex) {
    PlatLockEnter(&list->itemLock);
    int32_t found = 0;
    int32_t index = 0;
    if (compare && list->count > 0 && list->items) {
        int32_t first = 0;
        int32_t length = list->count;
        for (;;) {
            const int32_t middle = first + (length - 1) / 2;
            const int32_t r = compare(list->items[middle], key);
            if (r == 0) {
                found = 1;
                index = middle;
                break;
            }
            if (length <= 1) {
                index = r < 0 ? middle + 1 : middle;
                break;
            }
            if (r < 0) {
                // With two or more items in range, at least one lies after the middle.
                length = first + length - (middle + 1);
                first = middle + 1;
            } else {
                if (middle == first) {
                    index = first;
                    break;
                }
                length = middle - first;
            }
        }
    }
    if (outIndex) *outIndex = index;
    PlatLockLeave(&list->itemLock);
    return found;
}

int32_t FindLinear(LockedList* list, KZWord key, ListCompare compare, int32_t* outIndex) {
    PlatLockEnter(&list->itemLock);
    int32_t index = 0;
    int32_t found = 0;
    if (compare) {
        for (; index < list->count; index++) {
            if (compare(list->items[index], key) == 0) {
                found = 1;
                break;
            }
        }
    } else {
        index = list->count;
    }
    if (outIndex) *outIndex = index;
    PlatLockLeave(&list->itemLock);
    return found;
}

int32_t FindWord(LockedList* list, KZWord key, int32_t* outIndex) {
    PlatLockEnter(&list->itemLock);
    const KZWord* items = list->items;
    const int32_t count = list->count;
    int32_t index = 0;
    while (index < count && items[index] != key) index++;
    if (outIndex) *outIndex = index;
    PlatLockLeave(&list->itemLock);
    return index < count ? 1 : 0;
}

void AttachCursor(LockedList* list, ListCursor* cursor) {
    if (!cursor || !list) return;
    PlatLockEnter(&list->cursorLock);
    // A cursor already in the chain stays where it is: linking it a second time would close
    // the chain into a loop. The chain is short (one cursor per running walk).
    ListCursor* c = list->cursors;
    while (c && c != cursor) c = c->next;
    if (!c) {
        cursor->list = list;
        cursor->next = list->cursors;
        list->cursors = cursor;
    }
    PlatLockLeave(&list->cursorLock);
}

void DetachCursor(LockedList* list, ListCursor* cursor) {
    if (!cursor || !list) return;
    PlatLockEnter(&list->cursorLock);
    for (ListCursor** link = &list->cursors; *link; link = &(*link)->next) {
        if (*link == cursor) {
            *link = cursor->next;
            cursor->next = nullptr;
            cursor->list = nullptr;
            break;
        }
    }
    PlatLockLeave(&list->cursorLock);
}

void CreateCursor(ListCursor* cursor, LockedList* list) {
    cursor->next = nullptr;
    cursor->list = nullptr;
    cursor->position = LIST_POS_START;
    if (list) AttachCursor(list, cursor);
}

void DiscardCursor(ListCursor* cursor) {
    if (cursor && cursor->list) DetachCursor(cursor->list, cursor);
}

int32_t StepForward(ListCursor* cursor, KZWord* outItem) {
    if (!outItem || !cursor || !cursor->list) return 0;
    LockedList* list = cursor->list;
    PlatLockEnter(&list->itemLock);
    int32_t position = cursor->position + 1;
    if (position < 0) position = 0;
    cursor->position = position;
    int32_t stepped = 0;
    if (position < list->count) {
        *outItem = GetAt(list, position);
        stepped = 1;
    }
    PlatLockLeave(&list->itemLock);
    return stepped;
}

int32_t StepBackward(ListCursor* cursor, KZWord* outItem) {
    if (!outItem || !cursor || !cursor->list) return 0;
    LockedList* list = cursor->list;
    PlatLockEnter(&list->itemLock);
    if (cursor->position >= list->count) cursor->position = list->count - 1;
    int32_t stepped = 0;
    if (cursor->position >= 0) {
        *outItem = GetAt(list, cursor->position);
        cursor->position--;
        stepped = 1;
    }
    PlatLockLeave(&list->itemLock);
    return stepped;
}
