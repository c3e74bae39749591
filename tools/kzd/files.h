// What the layout tool needs of the operating system beyond the C library: files made only
// for itself, a file replaced in one step, and standard input and output as raw bytes. The one
// place where the tool tells the two platforms apart.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>

namespace kzd {

// Creates path, which must not exist yet (a name that is already taken, by a file or a link,
// is refused rather than followed), for writing bytes, readable and writable by its owner
// alone; null when it cannot.
FILE* CreateNewFile(const std::string& path);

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

}  // namespace kzd
