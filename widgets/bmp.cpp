/*
 * Decodes an uncompressed BMP of 24 or 32 bits a pixel, held in a string, into an array of
 * 0x00RRGGBB values with the top row first. DecodeBmp checks the headers, then the sides, then the
 * length of the data, and allocates only after that. The order matters, because U32, U16 and the
 * pixel loop read without bounds checks of their own. On success the caller owns the array, which
 * comes from malloc; on failure *pixels is null and *error holds the reason.
 */
#include "bmp.h"

#include <stdlib.h>
#include <string.h>

namespace kzw {
namespace {

// Lowest byte first: 10 27 00 00 in hex is 0x2710, or 10000. The casts to uint8_t keep bytes above
// 127 from being sign-extended.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

bool DecodeBmp(const std::string& b, uint32_t** pixels, int32_t* width, int32_t* height,
               std::string* error) {
    *pixels = nullptr;
    // The file header (14 bytes) and at least the 40-byte information header.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        *error = "not a BMP file (it does not start with the BM signature)";
        return false;
    }
    const uint32_t offset = U32(b, 10);
    const uint32_t headerSize = U32(b, 14);
    // Added in 64 bits, so that a huge header size cannot wrap round and pass.
    if (headerSize < 40 || 14 + static_cast<uint64_t>(headerSize) > b.size()) {
        *error = "not a BMP file this library reads (an information header of " +
                 std::to_string(headerSize) + " bytes)";
        return false;
    }
    const int32_t w = static_cast<int32_t>(U32(b, 18));
    const int32_t rawHeight = static_cast<int32_t>(U32(b, 22));
    const uint16_t planes = U16(b, 26), bits = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    if (planes != 1 || (bits != 24 && bits != 32)) {
        *error = "a BMP file of " + std::to_string(bits) +
                 " bits a pixel: only 24 and 32 are read";
        return false;
    }
    if (compression != 0) {
        *error = "a compressed BMP file: only uncompressed ones are read";
        return false;
    }
    const bool topDown = rawHeight < 0;
    // Widened before the sign changes, since -2147483648 has no positive 32-bit counterpart.
    const int64_t h64 = topDown ? -static_cast<int64_t>(rawHeight) : rawHeight;
    if (w <= 0 || h64 <= 0 || w > kMaxBmpSide || h64 > kMaxBmpSide) {
        *error = "a BMP picture of " + std::to_string(w) + " x " + std::to_string(h64) +
                 " pixels: each side must be 1 to " + std::to_string(kMaxBmpSide);
        return false;
    }
    const int32_t h = static_cast<int32_t>(h64);
    // Rows are padded to 4 bytes: 3 pixels of 24 bits take 9 bytes and are stored in 12.
    const uint64_t stride = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
    // The offset is tested first, or the subtraction could wrap.
    if (offset > b.size() || stride * static_cast<uint64_t>(h) > b.size() - offset) {
        *error = "a BMP file shorter than its picture";
        return false;
    }
    uint32_t* out = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * static_cast<size_t>(w) * h));
    if (!out) {
        *error = "no memory for the picture";
        return false;
    }
    const size_t step = bits / 8;
    for (int32_t y = 0; y < h; ++y) {
        // Without a negative height the bottom row is stored first: for h = 4, y = 0 reads stored
        // row 3.
        const size_t row = offset + static_cast<size_t>(stride) * (topDown ? y : h - 1 - y);
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = row + static_cast<size_t>(x) * step;
            // Stored as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            out[static_cast<size_t>(y) * w + x] =
                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
                static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
                static_cast<uint8_t>(b[at]);
        }
    }
    *pixels = out;
    *width = w;
    *height = h;
    return true;
}

}  // namespace kzw
