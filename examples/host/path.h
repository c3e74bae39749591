// Wide (UTF-16) paths as the library hands them to hosts, opened with the C library.
#pragma once

#include <stdio.h>

#include <string>

#include "kzui/kzui.h"

namespace kzsample {

FILE* OpenWide(const KZWChar* path, const char* mode);
// UTF-8 <-> the platform's wide strings; unpaired surrogates become U+FFFD.
std::string Narrow(const KZWChar* wide);
std::basic_string<KZWChar> Widen(const std::string& utf8);

}  // namespace kzsample
