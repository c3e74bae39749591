// Objects: the handle pool, bodies, reference counts, copy-on-write and dispatch.
//
// Callback order over an object's life: init from the root down at creation; copy from the
// root down at each copy and private duplication; finish from the most derived class up when
// the last handle sharing the body is released. The pool, reference counts and share counts
// are plain values: objects belong to the thread that owns the windows.
#include "runtime/object.h"

#include <string.h>

#include "platform/platform.h"
#include "runtime/registry.h"

namespace {

// The pool carves handles out of blocks of 64 handle-sized slots. Slot 0 is the block's
// header; slots 1..63 are handles.
constexpr int32_t kSlotsPerBlock = 64;

union Slot {
    Handle handle;
    struct {
        Slot* nextBlock;  // the next older block
        int32_t used;     // slots in use, the header included
    } header;
};
static_assert(sizeof(Slot) == sizeof(Handle), "a header fills exactly one handle slot");
static_assert(sizeof(void*) != 4 || (sizeof(Handle) == 8 && sizeof(Body) == 8),
              "32-bit layout: two 32-bit fields per handle and per body header");

Slot* gNewestBlock = nullptr;
Handle* gFreeList = nullptr;  // most recently released first, linked through body

Handle* NextFree(Handle* h) { return reinterpret_cast<Handle*>(h->body); }

Handle* TakeHandle() {
    if (gFreeList) {
        Handle* h = gFreeList;
        gFreeList = NextFree(h);
        return h;
    }
    if (gNewestBlock && gNewestBlock->header.used < kSlotsPerBlock) {
        return &gNewestBlock[gNewestBlock->header.used++].handle;
    }
    Slot* block = static_cast<Slot*>(PlatGlobalAllocFixed(sizeof(Slot) * kSlotsPerBlock));
    if (!block) return nullptr;
    block->header.nextBlock = gNewestBlock;
    block->header.used = 2;
    gNewestBlock = block;
    return &block[1].handle;
}

void GiveBack(Handle* h) {
    h->body = reinterpret_cast<Body*>(gFreeList);
    h->refs = 0;
    gFreeList = h;
}

size_t BodySize(const ClassDesc* desc) {
    return static_cast<size_t>(desc->dataOffset) + desc->dataSize;
}

// Chains are short (a handful of classes), so the root-first walks recurse.
void RunInit(ClassDesc* desc, Handle* h) {
    if (desc->parent) RunInit(desc->parent, h);
    if (desc->init) desc->init(h);
}

// Answers 0 at the first callback that refuses; null callbacks accept.
KZWord RunCopy(ClassDesc* desc, Handle* source, Handle* target) {
    if (desc->parent && !RunCopy(desc->parent, source, target)) return 0;
    return desc->copy ? desc->copy(source, target) : 1;
}

KZWord KZ_CALL RootProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 0; }

KZWord KZ_CALL RootInit(Handle* h) {
    h->body->shareCount = 1;
    return 1;
}

// The root's data block is the body header.
ClassDesc gRootDesc = {
    nullptr,       // parent: none, it is the root
    0,             // dataOffset: the body starts with the root's block
    0,             // typeId: set by registration
    0,             // flags
    sizeof(Body),  // dataSize: the body header
    RootInit,      // init
    nullptr,       // finish
    nullptr,       // copy
    RootProc,      // messageProc: answers 0 to everything
    nullptr,       // inheritedProc: none
};

}  // namespace

ClassDesc* RootClassDesc() { return &gRootDesc; }

void FreeHandlePool() {
    while (gNewestBlock) {
        Slot* older = gNewestBlock->header.nextBlock;
        PlatGlobalFree(gNewestBlock);
        gNewestBlock = older;
    }
    gFreeList = nullptr;
}

extern "C" {

KZ_API Handle* KZ_CALL KZCreateObj(KZTypeId type) {
    // Without a registry nothing can be created, and nothing may change: a handle taken now
    // could start a block that no KZUninit would ever free.
    if (!RegistryPresent()) return nullptr;
    Handle* h = TakeHandle();
    if (!h) return nullptr;
    h->refs = 1;
    ClassDesc* desc = FindClass(type);
    if (!desc) {
        GiveBack(h);
        return nullptr;
    }
    Body* body = static_cast<Body*>(PlatGlobalAllocFixed(BodySize(desc)));
    if (!body) {
        GiveBack(h);
        return nullptr;
    }
    h->body = body;
    body->desc = desc;
    RunInit(desc, h);
    return h;
}

KZ_API int32_t KZ_CALL KZRelease(Handle* h) {
    if (!h) return 0;
    if (--h->refs != 0) return 0;
    Body* body = h->body;
    // A body whose share count is already 0 is being finished through this very handle (no
    // other handle can share a body that no handle shares): a finish callback gave back more
    // than it took. The release that is finishing it frees it; this one does nothing.
    if (body->shareCount <= 0) return 0;
    if (--body->shareCount == 0) {
        // While the finish callbacks run, the handle holds one pinned reference: a callback
        // that retains and releases the dying object (a self-addressed ELEM_ATTACH_TO, say)
        // must not start a second destruction or return the handle to the pool twice.
        h->refs = 1;
        for (ClassDesc* desc = body->desc; desc; desc = desc->parent) {
            if (desc->finish) desc->finish(h);
        }
        PlatGlobalFree(body);
    }
    GiveBack(h);
    return 0;
}

KZ_API Handle* KZ_CALL KZCopyObject(Handle* source) {
    if (!source) return nullptr;
    Handle* copy = TakeHandle();
    if (!copy) return nullptr;
    copy->refs = 1;
    copy->body = source->body;
    copy->body->shareCount++;
    if (!RunCopy(source->body->desc, source, copy)) {
        KZRelease(copy);
        return nullptr;
    }
    return copy;
}

KZ_API Handle* KZ_CALL KZRetain(Handle* h) {
    if (h) h->refs++;
    return h;
}

KZ_API int32_t KZ_CALL KZRetainCount(Handle* h) { return h ? h->refs : 0; }

KZ_API int32_t KZ_CALL CopyOnWrite(Handle* h) {
    if (!h) return 0;
    Body* old = h->body;
    if (old->shareCount <= 1) return 1;
    const size_t size = BodySize(old->desc);
    Body* fresh = static_cast<Body*>(PlatGlobalAllocFixed(size));
    if (!fresh) return 0;
    old->shareCount--;
    memcpy(fresh, old, size);
    fresh->shareCount = 1;
    h->body = fresh;
    return RunCopy(fresh->desc, nullptr, h) ? 2 : 0;
}

KZ_API KZTypeId KZ_CALL KZGetType(Handle* h) { return h ? h->body->desc->typeId : 0; }

KZ_API int32_t KZ_CALL KZIsTypeOf(Handle* h, KZTypeId type) {
    if (!h) return 0;
    for (const ClassDesc* desc = h->body->desc; desc; desc = desc->parent) {
        if (desc->typeId == type) return 1;
    }
    return 0;
}

KZ_API KZWord KZ_CALL KZInterface(Handle* h, uint32_t family, uint32_t selector, KZWord a,
                                  KZWord b) {
    if (!h) return 0;
    return h->body->desc->messageProc(h, family, selector, a, b);
}

KZ_API void* KZ_CALL CKZGetObjData(KZTypeId type, Handle* h) {
    if (!h) return nullptr;
    for (const ClassDesc* desc = h->body->desc; desc; desc = desc->parent) {
        if (desc->typeId == type) return reinterpret_cast<char*>(h->body) + desc->dataOffset;
    }
    return nullptr;
}

KZ_API void* KZ_CALL CKZGetObjDataC(const ClassDesc* desc, Handle* h) {
    if (!desc || !h) return nullptr;
    return reinterpret_cast<char*>(h->body) + desc->dataOffset;
}

}  // extern "C"
