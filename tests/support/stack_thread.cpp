// See stack_thread.h.
#include "support/stack_thread.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace kztest {
namespace {

#ifdef _WIN32
DWORD WINAPI ThreadMain(LPVOID arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return 0;
}
#else
void* ThreadMain(void* arg) {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
}
#endif

}  // namespace

bool RunOnStack(size_t stackBytes, const std::function<void()>& body) {
    // The cast drops const only because both thread calls take a plain void pointer; ThreadMain
    // restores it. The body is passed by address and not copied, so the wait below must finish
    // before this function returns.
    void* arg = const_cast<std::function<void()>*>(&body);
#ifdef _WIN32
    // The size is the reservation: the thread's whole stack, as a host's CreateThread gives it.
    HANDLE thread = CreateThread(nullptr, stackBytes, ThreadMain, arg, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
#else
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t thread;
    // The && stops at a refused stack size, so no thread is created and the body never runs.
    const bool started = pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
                         pthread_create(&thread, &attr, ThreadMain, arg) == 0;
    // Destroyed before the early return, so both outcomes release it; a started thread no longer
    // needs its attributes.
    pthread_attr_destroy(&attr);
    if (!started) return false;
    pthread_join(thread, nullptr);
    return true;
#endif
}

}  // namespace kztest
