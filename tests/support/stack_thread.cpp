// See stack_thread.h.
#include "support/stack_thread.h"

#include <stdint.h>
#include <string.h>

#ifdef _WIN32
#include <malloc.h>
#include <windows.h>
#else
#include <alloca.h>
#include <pthread.h>
#endif

namespace kztest {
namespace {

struct Job {
    const std::function<void()>* body;
    size_t paint;  // bytes to fill with the pattern below the thread's frame; 0: none
    long used;
};

constexpr unsigned char kPattern = 0xA5;

// Reads stack memory the sanitizer may still mark as a dead frame's.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
size_t UntouchedBytes(const unsigned char* low, size_t n) {
    size_t i = 0;
    while (i < n && low[i] == kPattern) ++i;
    return i;
}

// Fills n bytes just below its own frame and answers their lowest address. Not inlined, so
// that the area lies below the frame that then runs the body.
#if defined(__clang__) || defined(__GNUC__)
__attribute__((noinline))
#endif
unsigned char* Paint(size_t n) {
    auto* area = static_cast<unsigned char*>(alloca(n));
    memset(area, kPattern, n);
    // The compiler must not drop the fill: the address leaves the function.
    asm volatile("" : : "r"(area) : "memory");
    return area;
}

void RunJob(Job* job) {
    if (job->paint == 0) {
        (*job->body)();
        return;
    }
    unsigned char* low = Paint(job->paint);
    (*job->body)();
    job->used = static_cast<long>(job->paint - UntouchedBytes(low, job->paint));
}

#ifdef _WIN32
DWORD WINAPI ThreadMain(LPVOID arg) {
    RunJob(static_cast<Job*>(arg));
    return 0;
}

bool Start(size_t stackBytes, Job* job) {
    HANDLE thread = CreateThread(nullptr, stackBytes, ThreadMain, job,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}
#else
void* ThreadMain(void* arg) {
    RunJob(static_cast<Job*>(arg));
    return nullptr;
}

bool Start(size_t stackBytes, Job* job) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    const bool ok = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                    pthread_create(&thread, &attr, ThreadMain, job) == 0;
    pthread_attr_destroy(&attr);
    if (!ok) return false;
    pthread_join(thread, nullptr);
    return true;
}
#endif

}  // namespace

bool RunOnStack(size_t stackBytes, const std::function<void()>& body) {
    Job job = {&body, 0, 0};
    return Start(stackBytes, &job);
}

long MeasureStack(size_t stackBytes, const std::function<void()>& body) {
    // The thread's own start-up and the measuring frames take a little; the rest is painted.
    Job job = {&body, stackBytes - stackBytes / 8, -1};
    if (!Start(stackBytes, &job)) return -1;
    return job.used;
}

}  // namespace kztest
