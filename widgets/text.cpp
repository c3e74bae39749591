/*
 * Converts text between UTF-8 and 16-bit wide strings, checks and escapes it, and reads files by
 * wide path. The functions keep no state between calls. Widen and ValidText recognise the same
 * lead bytes but treat bad input differently: Widen puts in U+FFFD and carries on, while ValidText
 * refuses the whole string. ReadWholeFile opens its file through OpenWide, where a null path
 * counts as a failed open.
 */
#include "text.h"

#include <errno.h>
#include <string.h>

#include "platform/platform.h"

namespace kzw {

std::string Narrow(const KZWChar* wide) {
    std::string out;
    // A null pointer gives an empty string. Looking at p[1] below stays in bounds, since at worst
    // it is the terminator.
    for (const KZWChar* p = wide; p && *p; ++p) {
        uint32_t c = static_cast<uint16_t>(*p);
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(p[1]) - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Four, six and six bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::basic_string<KZWChar> Widen(const std::string& utf8) {
    std::basic_string<KZWChar> out;
    size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t b = static_cast<uint8_t>(utf8[i]);
        // Stays U+FFFD for a byte that can't start a sequence, such as a stray continuation byte;
        // n is then 1, so the loop always advances.
        uint32_t c = 0xFFFD;
        size_t n = 1;
        if (b < 0x80) c = b;
        else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            n = 4;
        }
        if (n > 1) {
            // A sequence cut off by the end of the string loses only its lead byte here; the bytes
            // left are then judged on their own, so a final E2 82 yields two U+FFFD.
            if (i + n > utf8.size()) {
                c = 0xFFFD;
                n = 1;
            }
            for (size_t k = 1; k < n && c != 0xFFFD; ++k) {
                const uint8_t t = static_cast<uint8_t>(utf8[i + k]);
                if ((t & 0xC0) != 0x80) {
                    c = 0xFFFD;
                    // Only the bytes before the offending one are consumed, as that one may start
                    // a character: E2 41 gives U+FFFD and then A.
                    n = k;
                    break;
                }
                c = (c << 6) | (t & 0x3F);
            }
        }
        i += n;
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // The reverse of the pairing in Narrow: 0x1F600 less 0x10000 is 0xF600, which splits
            // into D83D and DE00.
            c -= 0x10000;
            out += static_cast<KZWChar>(0xD800 + (c >> 10));
            out += static_cast<KZWChar>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<KZWChar>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

FILE* OpenWide(const KZWChar* path, const char* mode) {
    return path ? PlatOpenFile(path, mode) : nullptr;
}

bool ReadWholeFile(const KZWChar* path, size_t limit, std::string* out, bool* missing) {
    *missing = false;
    // Cleared before the open, so a file that can't be opened leaves no old content behind.
    out->clear();
    FILE* f = OpenWide(path, "rb");
    if (!f) {
        *missing = errno == ENOENT;
        return false;
    }
    char buffer[4096];
    size_t n;
    while (out->size() < limit && (n = fread(buffer, 1, sizeof(buffer), f)) > 0) out->append(buffer, n);
    // Asked before fclose, after which the stream may no longer be used. A short read at the end
    // of the file is no failure.
    const bool failed = ferror(f) != 0;
    fclose(f);
    return !failed;
}

bool ValidText(const std::string& utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t b = static_cast<uint8_t>(utf8[i]);
        size_t n = 0;
        uint32_t c = 0;
        if (b < 0x80) {
            // Tabs and line breaks are refused as well. An empty string passes.
            if (b < 0x20 || b == 0x7f) return false;
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0) n = 2, c = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) n = 3, c = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) n = 4, c = b & 0x07;
        else return false;
        if (i + n > utf8.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const uint8_t t = static_cast<uint8_t>(utf8[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not text.
        static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kLeast is indexed by sequence length: C0 AF has n 2 and decodes to 0x2F, below 0x80, so
        // it fails.
        if (c < kLeast[n] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return false;
        i += n;
    }
    return true;
}

std::string Printable(const std::string& bytes) {
    std::string out;
    // The cut counts input bytes, before escaping. Each may grow to four characters, so the result
    // has at most 163 with the dots.
    for (char ch : bytes.size() > 40 ? bytes.substr(0, 40) : bytes) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char hex[8];
            snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    if (bytes.size() > 40) out += "...";
    return out;
}

}  // namespace kzw
