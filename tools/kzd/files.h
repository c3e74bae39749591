// What the layout tool needs of the operating system beyond the C library: files made only
// for itself, files read only when they are plain files, a file replaced in one step, and
// standard input and output as raw bytes. The one place where the tool tells the two platforms
// apart.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>

namespace kzd {

// Creates path, which must not exist yet (a name that is already taken, by a file or a link,
// is refused rather than followed), for writing bytes, readable and writable by its owner
// alone; null when it cannot.
FILE* CreateNewFile(const std::string& path);

enum class ReadOutcome { kRead, kMissing, kDirectory, kNotRegular, kFailed };

// Reads the whole of path into *bytes, only when it is a regular file (a link counts as what
// it names). The file is opened without waiting, so a FIFO, a device or a socket is refused at
// once rather than blocking the tool or feeding it without end. *error is errno for kFailed.
ReadOutcome ReadRegularFile(const std::string& path, std::string* bytes, int* error);

// A directory made new for this process, under the system's directory for temporary files,
// with a name nobody can foresee and (on POSIX systems) mode 0700: no other user can place,
// replace or link anything inside it. Removed with what it holds when destroyed; a process
// that is killed leaves it behind, and no later one ever uses it again.
class ScratchDirectory {
public:
    ScratchDirectory() = default;
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    // Makes the directory; false with a one-line message when it cannot.
    bool Make(std::string* problem);
    // Writes bytes to the new file name inside it; its path, or empty when it cannot.
    std::string Write(const std::string& name, const std::string& bytes);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes text to a new file beside path and puts it in path's place in one step, with path's
// permissions: a failure leaves path as it was. False when it cannot.
bool WriteInPlace(const std::string& path, const std::string& text);

// This process's id, for names no other process uses.
unsigned long ProcessId();

// Standard input and output carry bytes as they are (no line-end translation).
void UseBinaryStdio(FILE* in, FILE* out);

// Reads what in holds now, at most size bytes, waiting for at least one; 0 at the end, -1 on
// an error. A signal that interrupts the wait is not an error.
long ReadAvailable(FILE* in, char* buffer, size_t size);

// Whether in (a pipe, a socket or a terminal) has bytes that a read would take now, or has
// ended. Always false for a regular file, which a read never waits on anyway.
bool InputWaiting(FILE* in);

}  // namespace kzd
