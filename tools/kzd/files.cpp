#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kzd {

FILE* CreateNewFile(const std::string& path) {
#ifdef _WIN32
    const int fd =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0) _close(fd);
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!f && fd >= 0) close(fd);
#endif
    return f;
}

bool WriteInPlace(const std::string& path, const std::string& text) {
    const std::string temp = path + ".kzd-fmt";
    remove(temp.c_str());  // left by an earlier run that was cut short
    FILE* f = CreateNewFile(temp);
#ifndef _WIN32
    // The new file gets the old one's permissions before it holds the text, so that the text
    // is never readable by more people than it was.
    struct stat st;
    if (f && stat(path.c_str(), &st) == 0 && fchmod(fileno(f), st.st_mode & 07777) != 0) {
        fclose(f);
        f = nullptr;
    }
#endif
    bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = fclose(f) == 0 && ok;
#ifdef _WIN32
    ok = ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
#endif
    if (!ok) remove(temp.c_str());
    return ok;
}

unsigned long ProcessId() {
#ifdef _WIN32
    return static_cast<unsigned long>(_getpid());
#else
    return static_cast<unsigned long>(getpid());
#endif
}

void UseBinaryStdio(FILE* in, FILE* out) {
#ifdef _WIN32
    _setmode(_fileno(in), _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#else
    (void)in;
    (void)out;
#endif
}

long ReadAvailable(FILE* in, char* buffer, size_t size) {
    for (;;) {
#ifdef _WIN32
        const long n = _read(_fileno(in), buffer, static_cast<unsigned>(size));
#else
        const long n = static_cast<long>(read(fileno(in), buffer, size));
#endif
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

}  // namespace kzd
