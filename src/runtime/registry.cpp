// The class registry.
//
// Two parallel LockedLists: the registered type ids in unsigned order, and at every index the
// descriptor of the type id at the same index. Every change keeps them the same length and
// order: a registration undoes its first insertion when the second fails, and removals
// cannot fail. The initialisation count, the lists and the paired updates are unlocked:
// start-up, shut-down and registration belong to one thread.
#include "runtime/registry.h"

#include "runtime/locked_list.h"
#include "runtime/object.h"
#include "runtime/word.h"

namespace {

LockedList* gTypes = nullptr;        // type ids, ascending as unsigned 32-bit numbers
LockedList* gDescriptors = nullptr;  // parallel to gTypes

// A direct-mapped cache of registered classes in front of the lists, so that the lookup in
// every KZCreateObj costs no lock round trip. It mirrors the lists exactly: an entry is
// written only by a registration that succeeded, cleared by the unregistration that removed
// its type id, and the whole cache is emptied with the lists. Lookups only read it, so they
// may run side by side as long as no registration is under way, as the lists allow.
struct CacheEntry {
    KZTypeId type;
    ClassDesc* desc;  // null: empty
};
constexpr uint32_t kCacheBits = 6;
CacheEntry gCache[1u << kCacheBits];

CacheEntry& CacheSlot(KZTypeId type) {
    return gCache[(type * 2654435761u) >> (32 - kCacheBits)];  // Fibonacci hashing
}

void ClearCache() {
    for (CacheEntry& e : gCache) e = {0, nullptr};
}

KZWord TypeWord(KZTypeId type) { return static_cast<KZWord>(static_cast<uintptr_t>(type)); }

// Looks a type id up; answers whether it is registered and the index it has or would take.
bool Lookup(KZTypeId type, int32_t* index) {
    return FindSorted(gTypes, TypeWord(type), CompareUnsigned, index) != 0;
}

ClassDesc* DescriptorAt(int32_t index) { return FromWord<ClassDesc>(GetAt(gDescriptors, index)); }

// Refuses descriptors that would break what every body and every walk along a chain relies
// on. A root must carry the body header and a procedure, since every class inherits it. A
// class must not become its own ancestor (a descriptor registered again under one of its own
// descendants): the chain walks would never end. Its body size, dataOffset + dataSize, must
// be a 32-bit number, or the allocated body would be smaller than the blocks written into it.
bool SoundDescriptor(const ClassDesc* desc, const ClassDesc* parentDesc) {
    if (!parentDesc) return desc->dataSize >= sizeof(Body) && desc->messageProc;
    for (const ClassDesc* d = parentDesc; d; d = d->parent) {
        if (d == desc) return false;
    }
    const uint32_t offset = parentDesc->dataOffset + parentDesc->dataSize;
    return desc->dataSize <= UINT32_MAX - offset;
}

}  // namespace

bool RegistryPresent() { return gTypes && gDescriptors; }
LockedList* RegistryTypeList() { return gTypes; }
LockedList* RegistryDescriptorList() { return gDescriptors; }

ClassDesc* FindClass(KZTypeId type) {
    if (!RegistryPresent()) return nullptr;
    const CacheEntry& cached = CacheSlot(type);
    if (cached.desc && cached.type == type) return cached.desc;
    int32_t index = 0;
    return Lookup(type, &index) ? DescriptorAt(index) : nullptr;
}

bool RegistryAllocated() { return gTypes || gDescriptors; }

// Successful CKZSetObjType calls that gave a live object another class.
uint32_t gClassChanges = 0;

void CreateRegistry() {
    // A list that cannot be created leaves the registry absent: registration and creation
    // then answer 0 while the library counts itself initialised.
    gTypes = NewList();
    gDescriptors = NewList();
}

void DestroyRegistry() {
    FreeList(gTypes);
    FreeList(gDescriptors);
    gTypes = gDescriptors = nullptr;
    ClearCache();
}

extern "C" {

KZ_API int32_t KZ_CALL RegisterCKZClass(KZTypeId type, KZTypeId parent, ClassDesc* desc) {
    if (!RegistryPresent() || !desc) return 0;
    ClassDesc* parentDesc = nullptr;
    if (parent != 0) {
        parentDesc = FindClass(parent);
        if (!parentDesc) return 0;
    }
    int32_t index = 0;
    if (Lookup(type, &index)) return 0;
    if (parent == 0 && type != TYPE_ROOT) return 0;
    // A descriptor registered already, under any type id, is refused: registering it would
    // rewrite the fields that its live objects' chains are read through.
    if (FindLinear(gDescriptors, AsWord(desc), CompareUnsigned, nullptr)) return 0;
    if (!SoundDescriptor(desc, parentDesc)) return 0;

    // Insert first, write the descriptor after: a refused registration writes nothing.
    // Undoing the first insertion cannot fail (a removal never fails for lack of memory).
    if (!InsertAt(gTypes, index, TypeWord(type))) return 0;
    if (!InsertAt(gDescriptors, index, AsWord(desc))) {
        RemoveAt(gTypes, index);
        return 0;
    }
    if (parentDesc) {
        desc->parent = parentDesc;
        desc->dataOffset = parentDesc->dataOffset + parentDesc->dataSize;
        desc->flags |= parentDesc->flags;
        desc->inheritedProc = parentDesc->messageProc;
        if (!desc->messageProc) desc->messageProc = parentDesc->messageProc;
    } else {
        desc->parent = nullptr;
        desc->dataOffset = 0;
        desc->inheritedProc = nullptr;
    }
    desc->typeId = type;
    CacheSlot(type) = {type, desc};
    return 1;
}

KZ_API int32_t KZ_CALL UnregisterCKZClass(KZTypeId type) {
    if (!RegistryPresent()) return 0;
    int32_t index = 0;
    if (!Lookup(type, &index)) return 0;
    // Both removals are at an index the lookup just found, and a removal never fails for
    // lack of memory: the lists stay parallel.
    RemoveAt(gTypes, index);
    RemoveAt(gDescriptors, index);
    CacheEntry& cached = CacheSlot(type);
    if (cached.type == type) cached = {0, nullptr};
    return 1;
}

KZ_API KZMessageProc KZ_CALL CKZFindInterface(KZTypeId ancestor, KZTypeId type) {
    for (const ClassDesc* desc = FindClass(type); desc; desc = desc->parent) {
        if (desc->typeId == ancestor) return desc->messageProc;
    }
    return nullptr;
}

KZ_API int32_t KZ_CALL CKZSetObjType(Handle* h, KZTypeId type) {
    if (!h) return 0;
    ClassDesc* target = FindClass(type);
    if (!target) return 0;
    ClassDesc* current = h->body->desc;
    if (current->dataSize != 0 && target->dataSize != 0) return 0;
    if (current->dataOffset + current->dataSize != target->dataOffset + target->dataSize) return 0;
    auto descends = [](const ClassDesc* from, const ClassDesc* ancestor) {
        for (; from; from = from->parent) {
            if (from == ancestor) return true;
        }
        return false;
    };
    if (!descends(current, target) && !descends(target, current)) return 0;
    if (target != current && ++gClassChanges == 0) gClassChanges = 1;  // never back to 0
    h->body->desc = target;
    return 1;
}

}  // extern "C"
