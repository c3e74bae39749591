// The reader's tokens: tags, key lookup, strings, integers, skipped entries, block ends,
// rectangles, points and wide strings, read from the filtered text of the window.
//
// A token reader looks ahead a bounded number of bytes, decides on those alone, and then
// either consumes the whole token or nothing at all; the look-ahead bound is what limits a
// token's length. Only READ_SKIP_BLOCK, READ_RECT and READ_POINT consume as they go.
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/reader_state.h"

// Sorted by key (unsigned bytes): the lookup halves over them. Each value is 1 + the byte
// offset of the field the key names.
const KeyTableRow RectKeyTable[4] = {
    {"bott", 1 + static_cast<int32_t>(offsetof(KZRect, bottom))},
    {"left", 1 + static_cast<int32_t>(offsetof(KZRect, left))},
    {"righ", 1 + static_cast<int32_t>(offsetof(KZRect, right))},
    {"top", 1 + static_cast<int32_t>(offsetof(KZRect, top))},
};
const KeyTableRow PointKeyTable[2] = {
    {"x", 1 + static_cast<int32_t>(offsetof(KZPoint, x))},
    {"y", 1 + static_cast<int32_t>(offsetof(KZPoint, y))},
};

namespace {

// Length of the tag at the start of bytes[0, n): the offset of the first opening brace not
// escaped by an odd backslash run, or -1 when none lies within the n bytes.
int32_t ScanTagBytes(const uint8_t* bytes, int32_t n) {
    bool escape = false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c == '\\') {
            escape = !escape;
        } else {
            if (c == '{' && !escape) return i;
            escape = false;
        }
    }
    return -1;
}

// The same for a look-ahead into the window. When 16 bytes from it lie inside the window
// (those past n are ignored), a short tag without backslashes is found in one step.
inline int32_t ScanTag(const ReaderState* st, const uint8_t* ahead, int32_t n) {
#if defined(__SSE2__)
    if (n > 0 && st->window + kReaderWindow - ahead >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ahead));
        const uint32_t valid = n >= 16 ? 0xffffu : (1u << n) - 1u;
        const uint32_t braces =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')))) & valid;
        const uint32_t backslashes =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')))) &
            valid;
        if (braces == 0) return n <= 16 ? -1 : ScanTagBytes(ahead, n);
        const uint32_t first = static_cast<uint32_t>(__builtin_ctz(braces));
        if ((backslashes & ((1u << first) - 1u)) == 0) return static_cast<int32_t>(first);
    }
#else
    (void)st;
#endif
    return ScanTagBytes(ahead, n);
}

// Copies n bytes; the short copies of child tags in fixed-size moves rather than a call.
// Up to 8 bytes the moves do not overlap: a caller that reads the first four bytes of a
// child tag as one word straight afterwards finds them in one store, instead of waiting for
// two overlapping ones to reach the cache.
inline void CopySmall(void* dst, const void* src, int32_t n) {
    char* d = static_cast<char*>(dst);
    const char* s = static_cast<const char*>(src);
    if (n >= 4 && n <= 8) {
        memcpy(d, s, 4);
        if (n == 8) {
            memcpy(d + 4, s + 4, 4);
        } else {
            if (n & 2) memcpy(d + 4, s + 4, 2);
            if (n & 1) d[n - 1] = s[n - 1];
        }
    } else if (n > 8 && n <= 16) {
        memcpy(d, s, 8);
        memcpy(d + n - 8, s + n - 8, 8);
    } else if (n > 0) {
        memcpy(d, s, static_cast<size_t>(n));
    }
}

// A tag of at most 11 characters as the key comparison needs it: its bytes and the
// terminator, as big-endian numbers of the first 8 and the next 4 bytes, zero past the tag,
// with masks for the len + 1 bytes that a standard string comparison looks at in a key.
struct KeyProbe {
    uint64_t head, headMask;
    uint32_t tail, tailMask;
};

inline uint64_t LoadBig64(const void* p) {
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}
inline uint32_t LoadBig32(const void* p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return __builtin_bswap32(v);
}

// The tag's bytes are read straight from the window when 12 bytes from it lie inside it
// (those past the tag are masked off): copying a short tag into a zeroed buffer and loading
// it back in wider words stalls on the copy.
KeyProbe MakeProbe(const ReaderState* st, const uint8_t* tag, int32_t len) {
    const int32_t used = len + 1;  // with the terminator: 1..12
    KeyProbe p;
    if (st->window + kReaderWindow - tag >= 12) {
        const uint64_t headKeep = len >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} >> (8 * len));
        const uint32_t tailKeep = len <= 8 ? 0u : ~(~uint32_t{0} >> (8 * (len - 8)));
        p.head = LoadBig64(tag) & headKeep;
        p.tail = LoadBig32(tag + 8) & tailKeep;
    } else {
        uint8_t bytes[12] = {};
        memcpy(bytes, tag, static_cast<size_t>(len));
        p.head = LoadBig64(bytes);
        p.tail = LoadBig32(bytes + 8);
    }
    p.headMask = used >= 8 ? ~uint64_t{0} : ~(~uint64_t{0} >> (8 * used));
    p.tailMask = used <= 8 ? 0u : used >= 12 ? ~uint32_t{0} : ~(~uint32_t{0} >> (8 * (used - 8)));
    return p;
}

// Compares the tag with a 12-byte key as unsigned bytes, as a standard string comparison
// of the NUL-terminated tag would: over the tag's bytes and its terminator, so that key
// bytes after the key's own terminator, or a key that fills all 12 bytes, do not matter
// beyond that.
inline int CompareKey(const KeyProbe& p, const char key[12]) {
    const uint64_t head = LoadBig64(key) & p.headMask;
    if (head != p.head) return p.head < head ? -1 : 1;
    const uint32_t tail = LoadBig32(key + 8) & p.tailMask;
    if (tail != p.tail) return p.tail < tail ? -1 : 1;
    return 0;
}

// Looks the next tag up without consuming it. Answers the matching row or null, and in
// *length the tag's length.
const KeyTableRow* FindKey(ReaderState* st, const KeyTableRow* table, int32_t rows,
                           int32_t* length) {
    if (!table || rows <= 0) return nullptr;
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, kReaderKeyLookAhead, &ahead);
    const int32_t len = ScanTag(st, ahead, n);
    if (len < 0) return nullptr;
    const KeyProbe probe = MakeProbe(st, ahead, len);
    int32_t lo = 0, hi = rows - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int c = CompareKey(probe, table[mid].key);
        if (c == 0) {
            *length = len;
            return &table[mid];
        }
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return nullptr;
}

// Reads the block of integer entries named by table into the record at base.
int32_t ReadIntBlock(ReaderState* st, const KeyTableRow* table, int32_t rows, uint8_t* base,
                     int32_t recordSize) {
    for (;;) {
        if (ReadAtEnd(st)) return 1;
        const int32_t value = ReadLookup(st, table, rows);
        // The tables are the reader's own; the bound check keeps a bad row from writing
        // outside the record.
        if (value <= 0 || value - 1 + static_cast<int32_t>(sizeof(int32_t)) > recordSize) return 0;
        int32_t v = 0;
        if (!ReadInt(st, &v)) return 0;
        memcpy(base + (value - 1), &v, sizeof v);
    }
}

}  // namespace

int32_t ReadPeek(ReaderState* st, int32_t max, void* dst) {
    if (!dst || max <= 0) return 0;
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, max, &ahead);
    memcpy(dst, ahead, static_cast<size_t>(n));
    return n;
}

int32_t ReadTag(ReaderState* st, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, size, &ahead);
    CopySmall(buffer, ahead, n);
    const int32_t len = ScanTag(st, ahead, n);
    if (len < 0) return 0;
    buffer[len] = '\0';
    return ReaderConsume(st, len + 1);
}

const KeyTableRow* ReadLookupRow(ReaderState* st, const KeyTableRow* table, int32_t rows) {
    int32_t len = 0;
    const KeyTableRow* row = FindKey(st, table, rows, &len);
    if (!row || !ReaderConsume(st, len + 1)) return nullptr;
    return row;
}

int32_t ReadLookup(ReaderState* st, const KeyTableRow* table, int32_t rows) {
    int32_t len = 0;
    const KeyTableRow* row = FindKey(st, table, rows, &len);
    // A row whose value is 0 could not be told from "no row": it matches nothing, so the
    // caller's answer to 0 (skipping the entry) finds the entry where it was.
    if (!row || row->value == 0 || !ReaderConsume(st, len + 1)) return 0;
    return row->value;
}

int32_t ReadLookupIndexed(ReaderState* st, const KeyIndex4& index) {
    if (!index.multiplier) return ReadLookup(st, index.table, index.rows);
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, kReaderKeyLookAhead, &ahead);
    // Only a tag of four characters can be one of the keys.
    if (ScanTag(st, ahead, n) != 4) return 0;
    const uint32_t word = KeyWord4(reinterpret_cast<const char*>(ahead));
    const int32_t r = index.slots[KeySlot4(word, index.multiplier)];
    if (r < 0) return 0;
    const KeyTableRow& row = index.table[r];
    if (KeyWord4(row.key) != word || row.value == 0 || !ReaderConsume(st, 5)) return 0;
    return row.value;
}

int32_t ReadString(ReaderState* st, char* dst, int32_t size) {
    if (!dst || size <= 0) return 0;
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, kReaderStringLookAhead, &ahead);
    if (n <= 0) {
        dst[0] = '\0';
        return 0;
    }
    enum { kNormal, kEscape, kClosing } state = kNormal;
    int32_t out = 0;
    int32_t i = 0;
    bool failed = true;
    while (i < n) {
        const uint8_t c = ahead[i];
        if (state == kNormal) {
            ++i;
            if (c == '\\') {
                state = kEscape;
            } else if (c == '\'' || c == '"') {
                state = kClosing;
            } else if (c == '}') {
                state = kClosing;
                --i;  // the brace is still to be read by the closing state
            } else {
                if (out >= size) break;
                dst[out++] = static_cast<char>(c);
            }
        } else if (state == kEscape) {
            ++i;
            if (c != '\\' && c != '\'' && c != '"' && c != '}') {
                if (out >= size) break;
                dst[out++] = '\\';
            }
            if (out >= size) break;
            dst[out++] = static_cast<char>(c);
            state = kNormal;
        } else {
            if (c != '}' || out >= size) break;
            dst[out] = '\0';
            failed = false;
            ++i;
            break;
        }
    }
    if (failed) {
        // The copy is partial, but never left unterminated within the destination.
        dst[out < size ? out : size - 1] = '\0';
        return 0;
    }
    return ReaderConsume(st, i);
}

int32_t ReadInt(ReaderState* st, int32_t* out) {
    if (!out) return 0;
    const uint8_t* ahead = nullptr;
    const int32_t n = ReaderLookAhead(st, kReaderIntLookAhead, &ahead);
    if (n <= 0) return 0;
    const bool negative = ahead[0] == '-';
    int32_t i = negative ? 1 : 0;
    // Saturates just past the 32-bit range, so that 32 digits cannot overflow it.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    int64_t magnitude = 0;
    for (; i < n; ++i) {
        const uint32_t digit = static_cast<uint32_t>(ahead[i]) - '0';
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
        magnitude = magnitude > limit ? limit : magnitude;
    }
    // Only the closing brace may end the digits (a minus sign past the first byte, a plus
    // sign or a letter fail), within the look-ahead.
    if (i >= n || ahead[i] != '}') return 0;
    // A number outside the 32-bit range stores the nearest value inside it.
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    *out = static_cast<int32_t>(value);
    return ReaderConsume(st, i + 1);
}

int32_t ReadSkipBlock(ReaderState* st) {
    int64_t depth = -1;
    uint32_t escape = 0;
    // Byte by byte as the entry is defined, but a window's worth at a time: consuming up to
    // the window's end refills it exactly as single steps would.
    for (;;) {
        const int32_t start = st->cursor;
        const int32_t end = st->filled;
        if (start >= end) return 0;
        const uint8_t* bytes = st->window;
        for (int32_t i = start; i < end; ++i) {
            const uint8_t c = bytes[i];
            if (c == '\\') {
                escape ^= 1u;
            } else {
                if (!escape) {
                    if (c == '{') {
                        if (++depth == 0) depth = 1;
                    } else if (c == '}') {
                        --depth;
                    }
                }
                escape = 0;
            }
            if (depth == 0) {
                ReaderConsume(st, i + 1 - start);
                return 1;
            }
        }
        ReaderConsume(st, end - start);
    }
}

int32_t ReadAtEnd(ReaderState* st) {
    if (ReaderPeekByte(st) != '}') return 0;
    return ReaderConsume(st, 1);
}

int32_t ReadRect(ReaderState* st, KZRect* out) {
    if (!out) return 0;
    out->left = out->top = out->right = out->bottom = 0;
    return ReadIntBlock(st, RectKeyTable, 4, reinterpret_cast<uint8_t*>(out),
                        static_cast<int32_t>(sizeof *out));
}

namespace {

// A point block read in one pass, when it is the plain form: at most four entries x{n} or
// y{n}, each n an optional minus sign and 1 to 9 digits, then the block's closing brace, with
// at least kReaderIntLookAhead buffered bytes after it. Every look-ahead of the step-by-step
// read then finds all the bytes it asks for and no step consumes the last buffered byte, so
// that read fills nothing, and it answers and stores exactly this. Anything else: false, with
// nothing read or stored, for the step-by-step read.
bool ReadPlainPoint(ReaderState* st, KZPoint* out) {
    static_assert(offsetof(KZPoint, x) == 0 && offsetof(KZPoint, y) == 4, "x, y as two words");
    const uint8_t* p = st->window + st->cursor;
    const int32_t k = st->filled - st->cursor;
    int32_t v[2];
    memcpy(v, out, sizeof v);  // x, y: an axis without an entry keeps its value
    int32_t i = 0;
    for (int32_t entries = 0;; ++entries) {
        if (i >= k) return false;
        if (p[i] == '}') {
            ++i;
            break;
        }
        const int32_t axis = p[i] == 'x' ? 0 : p[i] == 'y' ? 1 : -1;
        if (axis < 0 || entries == 4 || i + 1 >= k || p[i + 1] != '{') return false;
        i += 2;
        const bool negative = i < k && p[i] == '-';
        if (negative) ++i;
        const int32_t first = i;
        uint32_t magnitude = 0;
        while (i < k && i - first < 10) {
            const uint32_t digit = static_cast<uint32_t>(p[i]) - '0';
            if (digit > 9) break;
            magnitude = magnitude * 10 + digit;
            ++i;
        }
        const int32_t digits = i - first;
        if (digits == 0 || digits > 9 || i >= k || p[i] != '}') return false;
        ++i;
        const int32_t value = static_cast<int32_t>(magnitude);
        v[axis] = negative ? -value : value;
    }
    if (k - i < kReaderIntLookAhead) return false;
    memcpy(out, v, sizeof v);
    st->cursor += i;
    return true;
}

}  // namespace

int32_t ReadPoint(ReaderState* st, KZPoint* out) {
    if (!out) return 0;
    if (ReadPlainPoint(st, out)) return 1;
    return ReadIntBlock(st, PointKeyTable, 2, reinterpret_cast<uint8_t*>(out),
                        static_cast<int32_t>(sizeof *out));
}

int32_t ReadWString(ReaderState* st, KZWChar* dst, int32_t capacity) {
    // A destination that cannot be written is refused before anything is read. Without
    // room for even the terminator the string is still read (consumed), and 0 answered.
    if (!dst && capacity > 0) return 0;
    char text[kReaderWindow];
    if (!ReadString(st, text, kReaderWindow)) return 0;
    if (capacity <= 0) return 0;
    // Each byte yields at most one UTF-16 unit (a four-byte sequence yields two), so the
    // whole conversion, terminator included, fits in as many units as the text has bytes.
    KZWChar wide[kReaderWindow];
    const uint32_t codePage = st->utf8 ? KZ_CP_UTF8 : KZ_CP_ACP;
    int32_t n = PlatMultiByteToWide(codePage, text, -1, wide, kReaderWindow);
    if (n >= capacity) n = capacity;
    if (n <= 0) return 0;
    memcpy(dst, wide, static_cast<size_t>(n - 1) * sizeof(KZWChar));
    dst[n - 1] = 0;
    return n - 1;
}
