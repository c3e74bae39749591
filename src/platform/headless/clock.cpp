// The virtual clock: the tick count of the headless platform. It starts at 0 and moves only
// through KZHAdvanceClock, wrapping at 2^32 as GetTickCount does. Atomic, because the tick
// count may be read from any thread; timers compare against it when the queue is looked at.
#include <atomic>

#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {
std::atomic<uint32_t> gClock{0};
}

uint32_t PlatGetTickCount(void) { return gClock.load(std::memory_order_relaxed); }

void HeadlessResetClock() { gClock.store(0, std::memory_order_relaxed); }

extern "C" {

KZ_API void KZHAdvanceClock(uint32_t ms) { gClock.fetch_add(ms, std::memory_order_relaxed); }

KZ_API uint32_t KZHClock(void) { return gClock.load(std::memory_order_relaxed); }

}  // extern "C"
