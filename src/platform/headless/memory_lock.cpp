// Headless fixed global memory and re-entrant locks.
#include <pthread.h>
#include <stdlib.h>

#include "platform/platform_backend.h"

// Each PlatLock holds its pthread mutex in place in the opaque bytes, so a larger mutex would
// overrun them.
static_assert(sizeof(pthread_mutex_t) <= sizeof(PlatLock::opaque), "lock storage too small");

void* PlatRawGlobalAlloc(size_t bytes) { return malloc(bytes); }
void PlatRawGlobalFree(void* block) { free(block); }

static pthread_mutex_t* AsMutex(PlatLock* lock) {
    return reinterpret_cast<pthread_mutex_t*>(lock->opaque);
}

void PlatLockInit(PlatLock* lock) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Lets the holding thread enter again without deadlock; two enters need two leaves before
    // another thread gets in.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(AsMutex(lock), &attr);
    pthread_mutexattr_destroy(&attr);
}

// Nobody may hold the lock here: destroying a locked mutex is undefined.
void PlatLockDelete(PlatLock* lock) { pthread_mutex_destroy(AsMutex(lock)); }
void PlatLockEnter(PlatLock* lock) { pthread_mutex_lock(AsMutex(lock)); }
void PlatLockLeave(PlatLock* lock) { pthread_mutex_unlock(AsMutex(lock)); }
