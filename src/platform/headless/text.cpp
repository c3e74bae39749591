// Multibyte to UTF-16 with the semantics of MultiByteToWideChar(codePage, 0, ...):
// - UTF-8: ill-formed input (a stray continuation byte, a lead byte that cannot start a
//   sequence, a sequence cut short, an overlong form, an encoded surrogate, a value above
//   U+10FFFF) becomes U+FFFD, one for each piece the platform's decoder would replace (see
//   DecodeUtf8); characters above U+FFFF become surrogate pairs. A byte that cannot continue
//   a sequence is never swallowed with it, also at the end of the input.
// - the ANSI code page is Windows-1252, whose five unassigned bytes map to the C1 controls
//   of the same value, as Windows maps them.
// srcBytes -1 converts through the terminator (which is counted); dstChars 0 asks for the
// size; a destination too small fails with 0. Stateless and thread-safe.
#include "platform/platform.h"

namespace {

// 0x80-0x9F of Windows-1252; the rest of the page is Latin-1.
const uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Writes the UTF-16 units of one code point; counts them when out is full or absent.
// Answers false once a destination of `cap` units would overflow.
struct Sink {
    KZWChar* dst;
    int32_t cap;  // 0: only count
    int32_t count;
    bool overflow;

    void Put(uint32_t unit) {
        if (dst) {
            if (count >= cap) {
                overflow = true;
                return;
            }
            dst[count] = static_cast<KZWChar>(unit);
        }
        ++count;
    }
    void PutCodePoint(uint32_t c) {
        if (c >= 0x10000) {
            c -= 0x10000;
            Put(0xD800 | (c >> 10));
            Put(0xDC00 | (c & 0x3FF));
        } else {
            Put(c);
        }
    }
};

// Decodes one UTF-8 character at s[0..n) (n >= 1); answers the bytes used and sets *cp.
// An ill-formed sequence gives 0xFFFD for the bytes answered, which follow the platform's
// own decoder: the lead byte and each continuation byte that is accepted before a check
// fails are consumed together; the check that a sequence is not overlong, not a surrogate
// and not above U+10FFFF is made once enough bits have been read to decide it, so the byte
// that decides it is consumed only where the platform's decoder consumes it.
int32_t DecodeUtf8(const uint8_t* s, int32_t n, uint32_t* cp) {
    const uint8_t b0 = s[0];
    *cp = 0xFFFD;
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // Continuation bytes that the lead byte announces.
    const int32_t len = (b0 >= 0xC2 && b0 <= 0xDF)   ? 1
                        : (b0 >= 0xE0 && b0 <= 0xEF) ? 2
                        : (b0 >= 0xF0 && b0 <= 0xF4) ? 3
                                                     : 0;
    if (len == 0) return 1;  // continuation byte, C0, C1, F5-FF
    if (len >= n) {
        // Cut short by the end of the input: the lead byte and the continuation bytes after
        // it make one replacement; a byte that cannot continue it starts the next character.
        int32_t used = 1;
        while (used < n && (s[used] & 0xC0) == 0x80) ++used;
        return used;
    }
    static const uint8_t kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    uint32_t res = b0 & kLeadMask[len];
    int32_t used = 1;
    uint32_t c;
    if (len == 3) {
        if ((c = s[used] ^ 0x80u) >= 0x40) return used;
        res = (res << 6) | c;
        ++used;
        if (res < 0x10) return used;  // overlong four-byte form
    }
    if (len >= 2) {
        if ((c = s[used] ^ 0x80u) >= 0x40) return used;
        res = (res << 6) | c;
        if (res >= (0x110000u >> 6)) return used;  // above U+10FFFF
        ++used;
        if (res < 0x20) return used;  // overlong three-byte form
        if (res >= (0xD800u >> 6) && res <= (0xDFFFu >> 6)) return used;  // a surrogate
    }
    if ((c = s[used] ^ 0x80u) >= 0x40) return used;
    res = (res << 6) | c;
    ++used;
    if (res < 0x80) return used;
    *cp = res;
    return used;
}

}  // namespace

int32_t PlatMultiByteToWide(uint32_t codePage, const char* src, int32_t srcBytes, KZWChar* dst,
                            int32_t dstChars) {
    if (codePage != KZ_CP_UTF8 && codePage != KZ_CP_ACP) return 0;
    if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0) return 0;
    if (dstChars > 0 && !dst) return 0;
    int32_t n = srcBytes;
    if (n == -1) {
        // Through the terminator; a string longer than an int32_t can count is refused.
        size_t len = 0;
        while (src[len]) {
            if (++len >= static_cast<size_t>(INT32_MAX)) return 0;
        }
        n = static_cast<int32_t>(len + 1);
    }
    Sink out{dstChars > 0 ? dst : nullptr, dstChars, 0, false};
    const uint8_t* s = reinterpret_cast<const uint8_t*>(src);
    if (codePage == KZ_CP_ACP) {
        for (int32_t i = 0; i < n && !out.overflow; ++i) {
            uint8_t b = s[i];
            out.Put(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : b);
        }
    } else {
        for (int32_t i = 0; i < n && !out.overflow;) {
            uint32_t cp;
            i += DecodeUtf8(s + i, n - i, &cp);
            out.PutCodePoint(cp);
        }
    }
    if (out.overflow) return 0;
    return out.count;
}
