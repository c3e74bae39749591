// Exhausted memory at every allocation of one object scenario: register a class, create,
// copy, duplicate privately, change, release. Allocation N fails for N = 1, 2, ... until the
// scenario runs through without a failure, once with a single failure and once with every
// allocation from N on failing. At every N nothing may crash, every body that was set up is
// finished exactly once, and nothing outlives the last KZUninit.
#include <gtest/gtest.h>

#include <cstring>

#include "kzui/kzui.h"
#include "platform/platform.h"
#include "runtime/object.h"

namespace {

constexpr KZTypeId kOwner = KZ_FOURCC('o', 'w', 'n', 'r');
constexpr KZTypeId kLeaf = KZ_FOURCC('l', 'e', 'a', 'f');
constexpr int32_t kBufferBytes = 24;

// A class that owns a heap buffer through the allocation seam, as a host class would: init
// allocates it (and survives without one), a private duplicate copies it (and refuses when it
// cannot), finish frees it.
struct OwnerData {
    char* buffer;
    int32_t value;
};

ClassDesc gOwner, gLeaf;
int gBodies = 0;    // bodies set up (init) or duplicated, not yet finished
int gFinishes = 0;

OwnerData* Data(Handle* h) { return static_cast<OwnerData*>(CKZGetObjDataC(&gOwner, h)); }

KZWord KZ_CALL OwnerInit(Handle* h) {
    OwnerData* d = Data(h);
    d->value = 0;
    d->buffer = static_cast<char*>(PlatHeapAlloc(kBufferBytes));
    if (d->buffer) std::memset(d->buffer, 'x', kBufferBytes);
    gBodies++;
    return 0;
}

KZWord KZ_CALL OwnerFinish(Handle* h) {
    PlatHeapFree(Data(h)->buffer);
    Data(h)->buffer = nullptr;
    gBodies--;
    gFinishes++;
    return 0;
}

KZWord KZ_CALL OwnerCopy(Handle* source, Handle* target) {
    if (source) {
        // A copy keeps nothing shared: it asks for its private body at once.
        return CopyOnWrite(target) == 0 ? 0 : 1;
    }
    // The body was just duplicated byte for byte: it is a new body that finish will see, and
    // its buffer pointer still names the original's buffer.
    gBodies++;
    OwnerData* d = Data(target);
    const char* shared = d->buffer;
    d->buffer = nullptr;
    if (!shared) return 1;
    d->buffer = static_cast<char*>(PlatHeapAlloc(kBufferBytes));
    if (!d->buffer) return 0;
    std::memcpy(d->buffer, shared, kBufferBytes);
    return 1;
}

KZWord KZ_CALL OwnerProc(Handle* h, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
    case 90:
        switch (selector) {
        case 1:
            Data(h)->value = static_cast<int32_t>(a);
            return 1;
        case 2:
            return Data(h)->value;
        }
        break;
    }
    return gOwner.inheritedProc(h, family, selector, a, b);
}

// Runs the scenario; answers true when every step succeeded.
bool Scenario() {
    gOwner = {nullptr, 0, 0, 0, sizeof(OwnerData), OwnerInit, OwnerFinish, OwnerCopy, OwnerProc,
              nullptr};
    gLeaf = {nullptr, 0, 0, 0, 8, nullptr, nullptr, nullptr, nullptr, nullptr};
    bool all = true;
    auto step = [&all](bool ok) {
        all = all && ok;
        return ok;
    };
    const bool owner = step(RegisterCKZClass(kOwner, TYPE_ROOT, &gOwner) == 1);
    const bool leaf = owner && step(RegisterCKZClass(kLeaf, kOwner, &gLeaf) == 1);
    if (!leaf) return false;

    Handle* objects[70] = {};
    for (Handle*& h : objects) step((h = KZCreateObj(kLeaf)) != nullptr);  // two handle blocks
    Handle* first = objects[0];
    if (first) step(KZInterface(first, 90, 1, 17, 0) == 1);

    // A copy with a private body, and a plain shared copy of a class without copy callbacks.
    Handle* copy = KZCopyObject(first);
    if (first) step(copy != nullptr);
    if (copy) {
        EXPECT_NE(copy->body, first->body);
        EXPECT_EQ(KZInterface(copy, 90, 2, 0, 0), KZInterface(first, 90, 2, 0, 0));
    }
    Handle* root = KZCreateObj(TYPE_ROOT);
    step(root != nullptr);
    Handle* sharing = KZCopyObject(root);
    if (root) step(sharing != nullptr);
    const int32_t cow = CopyOnWrite(sharing);
    if (sharing) step(cow == 2);

    if (copy) {
        EXPECT_EQ(CopyOnWrite(copy), 1) << "already private";
    }
    for (Handle* h : objects) KZRelease(h);
    KZRelease(copy);
    KZRelease(sharing);
    KZRelease(root);
    step(UnregisterCKZClass(kLeaf) == 1);
    step(UnregisterCKZClass(kOwner) == 1);
    return all;
}

void Sweep(int persistent) {
    const int32_t baseline = PlatLiveAllocations();
    bool completed = false;
    for (int32_t n = 1; n <= 2000 && !completed; n++) {
        SCOPED_TRACE(::testing::Message() << "failing allocation " << n
                                          << (persistent ? " and every later one" : ""));
        ASSERT_EQ(KZInit(), 0);
        const int32_t initialised = PlatLiveAllocations();
        gBodies = 0;
        gFinishes = 0;
        PlatFailAllocations(n, persistent);
        completed = Scenario();
        PlatFailAllocations(0, 0);
        EXPECT_EQ(gBodies, 0) << "every body set up is finished once";
        // The registry lists and handle blocks may have grown; everything else is back.
        EXPECT_GE(PlatLiveAllocations(), initialised);
        KZUninit();
        ASSERT_EQ(PlatLiveAllocations(), baseline);
    }
    EXPECT_TRUE(completed) << "the scenario never ran through";
}

TEST(OutOfMemorySweep, OneFailedAllocation) { Sweep(0); }

TEST(OutOfMemorySweep, EveryAllocationFromNOnFails) { Sweep(1); }

}  // namespace
