// The allocation seam shared by both backends: counting and fault injection around the
// heap and the backend's fixed global memory.
#include <stdlib.h>

#include <atomic>

#include "platform/platform_backend.h"

namespace {

#if defined(_WIN32)
// One shared counter: the thread-local storage of the mingw runtime (emulated) would cost
// more than the locked update it saves, and GlobalAlloc dwarfs both.
std::atomic<int32_t> gLive{0};

void CountLive(int32_t delta) { gLive.fetch_add(delta, std::memory_order_relaxed); }
int32_t SumLive() { return gLive.load(std::memory_order_relaxed); }
#else
// The live count is the sum of per-thread counters, so that counting an allocation is a
// plain increment rather than a locked read-modify-write on a shared word. Each of the first
// kSlots threads that allocates gets a counter of its own, written by that thread alone (a
// relaxed load and store); later threads share the last counter with atomic updates.
// Counters are never given back: a finished thread's count stays in the sum, so a block
// allocated on one thread and freed on another still balances.
constexpr int32_t kSlots = 64;
struct alignas(64) Counter {
    std::atomic<int32_t> live{0};
};
Counter gCounters[kSlots + 1];  // the last one is shared
std::atomic<int32_t> gSlotsTaken{0};
// Constant-initialised, so no guard and no destructor. The default (dynamic) model: the
// shared library must load with dlopen into a process whose static TLS space is spent.
thread_local int32_t tSlot = -1;

void CountLive(int32_t delta) {
    int32_t slot = tSlot;
    if (slot < 0) {
        slot = gSlotsTaken.fetch_add(1, std::memory_order_relaxed);
        if (slot >= kSlots) {
            slot = kSlots;
            gSlotsTaken.store(kSlots, std::memory_order_relaxed);  // no wrap-around
        }
        tSlot = slot;
    }
    std::atomic<int32_t>& live = gCounters[slot].live;
    if (slot == kSlots) {
        live.fetch_add(delta, std::memory_order_relaxed);
    } else {
        live.store(live.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }
}

int32_t SumLive() {
    int32_t live = 0;
    for (const Counter& c : gCounters) live += c.live.load(std::memory_order_relaxed);
    return live;
}
#endif

// Fault injection: gCountdown > 0 counts allocations down to the failing one.
std::atomic<int32_t> gCountdown{0};
std::atomic<bool> gPersistent{false};
std::atomic<bool> gFailing{false};

// True when this allocation must fail.
bool InjectFailure() {
    if (gFailing.load(std::memory_order_relaxed)) return true;
    int32_t left = gCountdown.load(std::memory_order_relaxed);
    while (left > 0) {
        if (gCountdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left != 1) return false;
            if (gPersistent.load(std::memory_order_relaxed)) gFailing.store(true);
            return true;
        }
    }
    return false;
}

}  // namespace

void PlatFailAllocations(int32_t nth, int32_t persistent) {
    gFailing.store(false);
    gPersistent.store(persistent != 0);
    gCountdown.store(nth > 0 ? nth : 0);
}

int32_t PlatLiveAllocations(void) { return SumLive(); }

void* PlatHeapAlloc(size_t bytes) {
    if (InjectFailure()) return nullptr;
    void* p = malloc(bytes ? bytes : 1);
    if (p) CountLive(1);
    return p;
}

void* PlatHeapRealloc(void* block, size_t bytes) {
    if (!block) return PlatHeapAlloc(bytes);
    if (InjectFailure()) return nullptr;
    return realloc(block, bytes ? bytes : 1);
}

void PlatHeapFree(void* block) {
    if (!block) return;
    CountLive(-1);
    free(block);
}

void* PlatGlobalAllocFixed(size_t bytes) {
    if (InjectFailure()) return nullptr;
    void* p = PlatRawGlobalAlloc(bytes ? bytes : 1);
    if (p) CountLive(1);
    return p;
}

void PlatGlobalFree(void* block) {
    if (!block) return;
    CountLive(-1);
    PlatRawGlobalFree(block);
}
