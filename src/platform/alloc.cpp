// The allocation seam shared by both backends: counting and fault injection around the
// heap and the backend's fixed global memory.
#include <stdlib.h>

#include <atomic>

#include "platform/platform_backend.h"

namespace {

std::atomic<int32_t> gLive{0};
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

int32_t PlatLiveAllocations(void) { return gLive.load(); }

void* PlatHeapAlloc(size_t bytes) {
    if (InjectFailure()) return nullptr;
    void* p = malloc(bytes ? bytes : 1);
    if (p) gLive.fetch_add(1);
    return p;
}

void* PlatHeapRealloc(void* block, size_t bytes) {
    if (!block) return PlatHeapAlloc(bytes);
    if (InjectFailure()) return nullptr;
    return realloc(block, bytes ? bytes : 1);
}

void PlatHeapFree(void* block) {
    if (!block) return;
    gLive.fetch_sub(1);
    free(block);
}

void* PlatGlobalAllocFixed(size_t bytes) {
    if (InjectFailure()) return nullptr;
    void* p = PlatRawGlobalAlloc(bytes ? bytes : 1);
    if (p) gLive.fetch_add(1);
    return p;
}

void PlatGlobalFree(void* block) {
    if (!block) return;
    gLive.fetch_sub(1);
    PlatRawGlobalFree(block);
}
