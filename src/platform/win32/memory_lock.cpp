// Win32 fixed global memory and critical sections.
#include <windows.h>

#include "platform/platform_backend.h"

// Keeps each critical section inside the caller's own PlatLock bytes, so a lock must be
// initialised before use and stay at one address until it is deleted.
static_assert(sizeof(CRITICAL_SECTION) <= sizeof(PlatLock::opaque), "lock storage too small");

void* PlatRawGlobalAlloc(size_t bytes) {
    // With GMEM_FIXED the returned handle is the block's address itself, so no GlobalLock is
    // needed.
    return reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, bytes));
}
void PlatRawGlobalFree(void* block) { GlobalFree(reinterpret_cast<HGLOBAL>(block)); }

static CRITICAL_SECTION* AsSection(PlatLock* lock) {
    return reinterpret_cast<CRITICAL_SECTION*>(lock->opaque);
}

void PlatLockInit(PlatLock* lock) { InitializeCriticalSection(AsSection(lock)); }
void PlatLockDelete(PlatLock* lock) { DeleteCriticalSection(AsSection(lock)); }
void PlatLockEnter(PlatLock* lock) { EnterCriticalSection(AsSection(lock)); }
void PlatLockLeave(PlatLock* lock) { LeaveCriticalSection(AsSection(lock)); }
