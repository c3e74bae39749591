// BMP files, the picture format both platforms read without a library: uncompressed 24- and
// 32-bit pictures, bottom-up or top-down.
#pragma once

#include <stdint.h>

#include <string>

#include "kzui/kzui.h"

namespace kzw {

// The largest side read: a picture for a window, not a photograph library.
constexpr int32_t kMaxBmpSide = 8192;

// Decodes bytes into *pixels (malloc'd, 0xRRGGBB, top row first, for the caller to free).
// false with the reason in *error ("not a BMP file", "compressed BMP files are not read", ...).
bool DecodeBmp(const std::string& bytes, uint32_t** pixels, int32_t* width, int32_t* height,
               std::string* error);

}  // namespace kzw
