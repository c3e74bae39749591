// Loading the shipped library on either platform (see shipped_library.h).
#include "support/shipped_library.h"

#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#ifdef _WIN32

void* ShippedLibraryLoad(void) {
    // kzui.dll sits in the build directory, one level above the test programs.
    wchar_t path[MAX_PATH + 32];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return nullptr;
    wcscpy(slash + 1, L"..\\kzui.dll");
    return reinterpret_cast<void*>(LoadLibraryW(path));
}

void* ShippedLibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

int ShippedLibraryUnload(void* library) {
    return library && FreeLibrary(static_cast<HMODULE>(library)) ? 1 : 0;
}

FILE* OpenSourceTreeFile(const char* relative) {
    // The source tree's path is a Unix one when the programs run under Wine, whose drive Z:
    // is the Unix root.
    char path[1024];
    const char* root = KZ_SOURCE_DIR;
    const int n = snprintf(path, sizeof path, "%s%s/%s", root[0] == '/' ? "Z:" : "", root, relative);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
    return fopen(path, "rb");
}

#else

void* ShippedLibraryLoad(void) {
    return dlopen(KZ_BINARY_DIR "/libkzui.so", RTLD_NOW | RTLD_LOCAL);
}

void* ShippedLibrarySymbol(void* library, const char* name) {
    return library ? dlsym(library, name) : nullptr;
}

int ShippedLibraryUnload(void* library) { return library && dlclose(library) == 0 ? 1 : 0; }

FILE* OpenSourceTreeFile(const char* relative) {
    char path[1024];
    const int n = snprintf(path, sizeof path, "%s/%s", KZ_SOURCE_DIR, relative);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return nullptr;
    return fopen(path, "rb");
}

#endif
