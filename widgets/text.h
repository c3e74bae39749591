// Text as the library meets it: UTF-8 from layouts and hosts, the platform's wide strings for
// paths and for GDI, files opened by wide path.
#pragma once

#include <stdio.h>

#include <string>

#include "kzui/kzui.h"

namespace kzw {

FILE* OpenWide(const KZWChar* path, const char* mode);
// UTF-8 <-> the platform's wide strings; unpaired surrogates and bytes that begin no
// well-formed sequence become U+FFFD.
std::string Narrow(const KZWChar* wide);
std::basic_string<KZWChar> Widen(const std::string& utf8);
// Reads at most limit bytes of the file at path; false when it cannot be opened or read
// (*missing: it does not exist).
bool ReadWholeFile(const KZWChar* path, size_t limit, std::string* out, bool* missing);
// Well-formed UTF-8 without control characters.
bool ValidText(const std::string& utf8);
// bytes for a message: quotes, backslashes and what is not printable ASCII as \xNN, at most
// 40 bytes and "..." after.
std::string Printable(const std::string& bytes);

}  // namespace kzw
