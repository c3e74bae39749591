// Files by UTF-16 path through the C library, with the sharing rule of a file opened for
// reading without sharing: while one handle to a file is open, every further open of the
// same file (same device and inode, whatever the path) fails until that handle is closed.
//
// Thread-safe: the table of open files is guarded by one mutex. The handles are the window
// system's own bookkeeping, not the library's allocations, so they use plain storage.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/headless/window_system.h"
#include "platform/platform.h"

struct PlatFile_ {
    int fd;
    dev_t device;
    ino_t inode;
    PlatFile_* next;  // in the table of open files
};

namespace {

pthread_mutex_t gOpenLock = PTHREAD_MUTEX_INITIALIZER;
PlatFile_* gOpenFiles = nullptr;  // every handle not yet closed; guarded by gOpenLock

// True when `file` is in the table; the caller holds gOpenLock.
bool IsOpenLocked(const PlatFile_* file) {
    for (const PlatFile_* f = gOpenFiles; f; f = f->next)
        if (f == file) return true;
    return false;
}

}  // namespace

// Fails (null) on an unpaired surrogate, which no UTF-8 name can spell: opening some other
// file instead would be worse than not opening one.
char* PathToUtf8(const KZWChar* path) {
    size_t units = 0;
    while (path[units]) ++units;
    // At most three bytes per unit (a pair of units makes four bytes), plus the terminator.
    char* out = static_cast<char*>(malloc(units * 3 + 1));
    if (!out) return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units || path[i + 1] < 0xDC00 || path[i + 1] > 0xDFFF) {
                free(out);
                return nullptr;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            free(out);
            return nullptr;
        }
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (c >> 6));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = static_cast<char>(0xE0 | (c >> 12));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[n++] = static_cast<char>(0xF0 | (c >> 18));
            out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[n] = '\0';
    return out;
}

PlatFile PlatFileOpenRead(const KZWChar* path) {
    if (!path || !path[0]) return nullptr;
    char* utf8 = PathToUtf8(path);
    if (!utf8) return nullptr;
    // Without blocking: a named pipe would otherwise hold the open until a writer came.
    int fd;
    do {
        fd = open(utf8, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    free(utf8);
    if (fd < 0) return nullptr;
    struct stat st;
    // Only regular files: a directory opens on Linux but is no file to read, and pipes,
    // sockets and devices have no size to read up to.
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    PlatFile_* file = static_cast<PlatFile_*>(malloc(sizeof(PlatFile_)));
    if (!file) {
        close(fd);
        return nullptr;
    }
    file->fd = fd;
    file->device = st.st_dev;
    file->inode = st.st_ino;
    pthread_mutex_lock(&gOpenLock);
    for (const PlatFile_* f = gOpenFiles; f; f = f->next) {
        if (f->device == file->device && f->inode == file->inode) {
            pthread_mutex_unlock(&gOpenLock);
            close(fd);
            free(file);
            return nullptr;  // a sharing violation
        }
    }
    file->next = gOpenFiles;
    gOpenFiles = file;
    pthread_mutex_unlock(&gOpenLock);
    return file;
}

int64_t PlatFileSize(PlatFile file) {
    if (!file) return -1;
    pthread_mutex_lock(&gOpenLock);
    bool open = IsOpenLocked(file);
    int fd = open ? file->fd : -1;
    pthread_mutex_unlock(&gOpenLock);
    if (!open) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

int32_t PlatFileRead(PlatFile file, void* buffer, int32_t bytes) {
    if (!file || !buffer || bytes <= 0) return 0;
    pthread_mutex_lock(&gOpenLock);
    bool open = IsOpenLocked(file);
    int fd = open ? file->fd : -1;
    pthread_mutex_unlock(&gOpenLock);
    if (!open) return 0;
    // A read of a disk file fills the buffer unless the end comes first.
    char* at = static_cast<char*>(buffer);
    int32_t total = 0;
    while (total < bytes) {
        ssize_t got = read(fd, at + total, static_cast<size_t>(bytes - total));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<int32_t>(got);
    }
    return total;
}

void PlatFileClose(PlatFile file) {
    if (!file) return;
    pthread_mutex_lock(&gOpenLock);
    bool found = false;
    for (PlatFile_** link = &gOpenFiles; *link; link = &(*link)->next) {
        if (*link == file) {
            *link = file->next;
            found = true;
            break;
        }
    }
    pthread_mutex_unlock(&gOpenLock);
    if (!found) return;  // not a handle of ours, or closed already
    close(file->fd);
    free(file);
}
