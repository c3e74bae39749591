// Fuzz harness for the look reader: any bytes as a ".kzi" file. The reader either reads the
// whole file or fails with "LINE:COL: what" naming a line the file has and a column within
// it (a column one past the line's end for a missing value); a failure leaves the looks it
// was given as they were, and what it reads keeps every number in its range.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "look.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "look fuzz check failed: %s\n", what);
    abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    kzw::Look look = kzw::DefaultLook();
    const kzw::Look before = look;
    std::string error;
    if (kzw::ParseLook(bytes, size, &look, &error)) {
        Check(error.empty(), "an error on success");
        Check(look.fontSize >= 6 && look.fontSize <= 72, "font size out of range");
        Check(look.frameWidth >= 0 && look.frameWidth <= 8, "frame width out of range");
        Check(look.spacing >= 0 && look.spacing <= 64, "spacing out of range");
        Check(memchr(look.fontFace, 0, sizeof(look.fontFace)) != nullptr, "face unterminated");
        return 0;
    }
    Check(memcmp(&look, &before, sizeof(look)) == 0, "a failed read changed the looks");
    unsigned long line = 0, column = 0;
    Check(sscanf(error.c_str(), "%lu:%lu: ", &line, &column) == 2, "no LINE:COL");
    Check(line >= 1 && column >= 1, "a place before the file");
    // The line and its length, as the reader counts them.
    size_t at = 0;
    for (unsigned long n = 1; n < line; ++n) {
        const void* end = memchr(bytes + at, '\n', size - at);
        Check(end != nullptr, "a line past the end of the file");
        at = static_cast<size_t>(static_cast<const char*>(end) - bytes) + 1;
    }
    const void* end = at < size ? memchr(bytes + at, '\n', size - at) : nullptr;
    const size_t length = (end ? static_cast<size_t>(static_cast<const char*>(end) - bytes) : size) - at;
    Check(column <= length + 1, "a column past the end of its line");
    return 0;
}
