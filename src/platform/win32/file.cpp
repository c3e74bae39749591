// Win32 files: opened by UTF-16 path for reading, without sharing.
#include <windows.h>

#include "platform/platform.h"

static HANDLE AsHandle(PlatFile file) { return reinterpret_cast<HANDLE>(file); }

PlatFile PlatFileOpenRead(const KZWChar* path) {
    if (!path || !path[0]) return nullptr;
    // Share mode 0: while this handle is open, every other open of the file fails.
    HANDLE h =
        CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h) return nullptr;
    return reinterpret_cast<PlatFile>(h);
}

int64_t PlatFileSize(PlatFile file) {
    if (!file) return -1;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(file), &size)) return -1;
    return size.QuadPart;
}

int32_t PlatFileRead(PlatFile file, void* buffer, int32_t bytes) {
    if (!file || !buffer || bytes <= 0) return 0;
    DWORD read = 0;
    if (!ReadFile(AsHandle(file), buffer, static_cast<DWORD>(bytes), &read, nullptr)) return 0;
    return static_cast<int32_t>(read);
}

void PlatFileClose(PlatFile file) {
    if (file) CloseHandle(AsHandle(file));
}
