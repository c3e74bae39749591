// The DLL's entry point: keeps the module instance on process attach, lets the runtime tear
// down what remains on detach. Thread notifications do nothing; the answer is always success.
#include <windows.h>

#include "platform/platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        KZProcessAttach(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        KZProcessDetach();
    }
    return TRUE;
}
