/*
 * Wraps the system calls the tool needs for files, temporary directories and standard input,
 * choosing the Windows or POSIX form of each at compile time. CreateNewFile is the base of both
 * writers: ScratchDirectory::Write puts files into a private directory with it, and WriteInPlace
 * fills a neighbour file with it and then renames that over the target. Make must succeed before
 * Write can give a path; path_ is the directory's only state, and the destructor deletes what it
 * names. ReadAvailable and InputWaiting work on the descriptor beneath a FILE, so neither sees
 * bytes that stdio has already buffered.
 */
#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <poll.h>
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
    // fdopen takes over the descriptor only when it succeeds; after a failure it is still this
    // function's to close, or it would leak.
    if (!f && fd >= 0) close(fd);
#endif
    return f;
}

ReadOutcome ReadRegularFile(const std::string& path, std::string* bytes, int* error) {
    *error = 0;
    bytes->clear();
    // Looked at first, so that a device is never opened at all (opening one may act on it);
    // then what was opened is looked at again, in case the name was changed in between.
#ifdef _WIN32
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0)
        return errno == ENOENT ? ReadOutcome::kMissing : (*error = errno, ReadOutcome::kFailed);
    if ((st.st_mode & _S_IFMT) == _S_IFDIR) return ReadOutcome::kDirectory;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) return ReadOutcome::kNotRegular;
    const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::kMissing : (*error = errno, ReadOutcome::kFailed);
    if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        _close(fd);
        return ReadOutcome::kNotRegular;
    }
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::kMissing
                                                   : (*error = errno, ReadOutcome::kFailed);
    if (S_ISDIR(st.st_mode)) return ReadOutcome::kDirectory;
    if (!S_ISREG(st.st_mode)) return ReadOutcome::kNotRegular;
    // Without waiting: a FIFO put in the file's place meanwhile would block an open for
    // reading until somebody writes to it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // ENOENT can still come up here, when the file was removed after the stat above; that counts
    // as missing, not as a failure.
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::kMissing : (*error = errno, ReadOutcome::kFailed);
    // Asked of the descriptor and not of the path, so the answer is about the very file the loop
    // below reads, wherever the name leads by now.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ReadOutcome::kNotRegular;
    }
#endif
    char buffer[65536];
    for (;;) {
#ifdef _WIN32
        const long n = _read(fd, buffer, sizeof(buffer));
#else
        const long n = static_cast<long>(read(fd, buffer, sizeof(buffer)));
#endif
        if (n < 0 && errno == EINTR) continue;
        // errno is saved before the close, which may set it anew, and the part already read is
        // dropped so that a failure never passes for a short file.
        if (n < 0) {
            *error = errno;
#ifdef _WIN32
            _close(fd);
#else
            close(fd);
#endif
            bytes->clear();
            return ReadOutcome::kFailed;
        }
        if (n == 0) break;
        // Appended by count, so NUL bytes in the file are kept and do not end the text.
        bytes->append(buffer, static_cast<size_t>(n));
    }
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
    return ReadOutcome::kRead;
}

ScratchDirectory::~ScratchDirectory() {
    // An empty path_ means that Make was not called or failed, so there is nothing to remove.
    if (path_.empty()) return;
    std::error_code ec;
    // The overload with an error code, because an exception leaving a destructor would end the
    // program.
    std::filesystem::remove_all(std::filesystem::u8path(path_), ec);
}

bool ScratchDirectory::Make(std::string* problem) {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        *problem = "no directory for scratch files: " + ec.message();
        return false;
    }
#ifdef _WIN32
    // The user's own temporary directory, whose permissions a new directory inherits; the name
    // is new for every directory this process makes, and one that is taken is passed over.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        snprintf(name, sizeof(name), "kzd-%lu-%u-%lx", ProcessId(), ++counter,
                 static_cast<unsigned long>(GetTickCount()));
        const std::filesystem::path dir = temp / name;
        // create_directory answers false with ec clear when the directory is already there, so the
        // loop goes on to the next name; with ec set, another name would not help and the loop
        // ends.
        if (std::filesystem::create_directory(dir, ec)) {
            path_ = dir.u8string();
            return true;
        }
        if (ec) break;
    }
    *problem = temp.u8string() + ": no scratch directory could be made in it";
    return false;
#else
    std::string pattern = (temp / "kzd-XXXXXX").u8string();
    // mkdtemp writes the name it chose over the X's, so it needs a string it may change; path_
    // takes the result only after success.
    if (!mkdtemp(&pattern[0])) {
        *problem =
            temp.u8string() + ": no scratch directory could be made in it: " + strerror(errno);
        return false;
    }
    path_ = pattern;
    return true;
#endif
}

std::string ScratchDirectory::Write(const std::string& name, const std::string& bytes) {
    if (path_.empty()) return "";
    const std::string path = (std::filesystem::u8path(path_) / name).u8string();
    FILE* f = CreateNewFile(path);
    if (!f) return "";
    const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes, so
    // a full disk may show up only here. Either failure removes the partial file.
    if (fclose(f) != 0 || !written) {
        remove(path.c_str());
        return "";
    }
    return path;
}

bool WriteInPlace(const std::string& path, const std::string& text) {
    const std::string temp = path + ".kzd-fmt";
    remove(temp.c_str());  // left by an earlier run that was cut short
    FILE* f = CreateNewFile(temp);
#ifndef _WIN32
    // The new file gets the old one's permissions before it holds the text, so that the text
    // is never readable by more people than it was.
    struct stat st;
    // When path does not exist or cannot be looked at, the new file keeps the 0600 it was created
    // with. The mask leaves the permission bits and drops the file type.
    if (f && stat(path.c_str(), &st) == 0 && fchmod(fileno(f), st.st_mode & 07777) != 0) {
        fclose(f);
        f = nullptr;
    }
#endif
    bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes before ok in the condition, so that the file is closed even when the write
    // failed.
    if (f) ok = fclose(f) == 0 && ok;
#ifdef _WIN32
    ok = ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    // The temporary file lies in path's own directory, since rename cannot move a file across file
    // systems.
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

// Reads past stdio on purpose: fread would wait until the whole size had arrived, while read
// returns with what there is.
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

bool InputWaiting(FILE* in) {
#ifdef _WIN32
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(in)));
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_PIPE) return false;
    DWORD available = 0;
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE;  // ended: the read says so
    return available > 0;
#else
    const int fd = fileno(in);
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return false;
    struct pollfd p = {fd, POLLIN, 0};
    // A timeout of 0 makes poll answer at once. POLLHUP counts too: the writer is gone, and a read
    // then returns what is left or 0 without waiting.
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
#endif
}

}  // namespace kzd
