// The reader's window: the byte filter, filling, look-ahead with compaction, consuming, and
// the read-ahead block beneath it all, with the bulk filter of blocks without NUL bytes.
//
// The filter's state (escape, inQuotes) lives in the reader and carries over from one read
// to the next, so a quoted section or a backslash run may straddle any chunk boundary. A NUL
// byte ends the chunk being filtered: the chunk is the window's read of up to
// 1024 - filled bytes, whatever the read-ahead block beneath it happens to hold, so the bytes
// a NUL drops do not depend on how the file is buffered.
#include <assert.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reader/reader_state.h"

namespace {

// Byte classes of the filter. kPass and kSpace are 0 and 1 so that the common path can
// apply them without branching: a kept byte clears the escape state, a dropped one keeps it.
enum : uint8_t { kPass = 0, kSpace = 1, kBackslash, kQuote, kNul };

struct FilterTables {
    uint8_t outside[256];  // outside a quoted section: whitespace is dropped
    uint8_t inside[256];   // inside one: whitespace is text
    constexpr FilterTables() : outside(), inside() {
        for (int i = 0; i < 256; ++i) outside[i] = inside[i] = kPass;
        // Indexed by the bytes as unsigned numbers (a plain char may be signed).
        outside[uint8_t{'\\'}] = inside[uint8_t{'\\'}] = kBackslash;
        outside[uint8_t{'\''}] = inside[uint8_t{'\''}] = kQuote;
        outside[uint8_t{'"'}] = inside[uint8_t{'"'}] = kQuote;
        outside[0] = inside[0] = kNul;
        outside[uint8_t{' '}] = outside[uint8_t{'\t'}] = outside[uint8_t{'\n'}] =
            outside[uint8_t{'\r'}] = kSpace;
    }
};
constexpr FilterTables kFilter;

// Filters n bytes into the window at filled. Answers true when a NUL ended the chunk (the
// NUL and everything after it in the chunk are dropped). The caller guarantees that n fits:
// each byte yields at most one kept byte.
bool FilterInto(ReaderState* st, const uint8_t* src, int32_t n) {
    assert(n >= 0 && st->filled + n <= kReaderWindow);
    uint8_t* out = st->window + st->filled;
    uint32_t escape = st->escape;
    uint32_t inQuotes = st->inQuotes;
    const uint8_t* classes = inQuotes ? kFilter.inside : kFilter.outside;
    bool nul = false;
    int32_t i = 0;
    while (i < n) {
        // Plain text and dropped whitespace: store every byte, advance over the kept ones.
        uint8_t c = src[i];
        uint8_t cls = classes[c];
        while (cls <= kSpace) {
            *out = c;
            out += cls ^ 1u;
            escape &= cls;
            if (++i == n) goto done;
            c = src[i];
            cls = classes[c];
        }
        ++i;
        switch (cls) {
            case kBackslash:
                *out++ = c;
                escape ^= 1u;
                break;
            case kQuote:
                if (escape) {
                    *out++ = c;
                    escape = 0;
                } else {
                    inQuotes ^= 1u;
                    classes = inQuotes ? kFilter.inside : kFilter.outside;
                }
                break;
            default:  // NUL
                nul = true;
                goto done;
        }
    }
done:
    st->filled = static_cast<int32_t>(out - st->window);
    st->escape = escape;
    st->inQuotes = inQuotes;
    return nul;
}

// ---- the bulk filter over a block without NUL bytes --------------------------------------

// Whitespace and the filter's special bytes (quotes, backslash) among 64 bytes, as bit masks.
// The block holds no NUL, so no byte ends a chunk.
inline void Classify64(const uint8_t* p, uint64_t* space, uint64_t* special) {
#if defined(__SSE2__)
    uint64_t sp = 0, sc = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i w = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const __m128i q = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
        sp |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(w))) << (16 * k);
        sc |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(q))) << (16 * k);
    }
    *space = sp;
    *special = sc;
#else
    uint64_t sp = 0, sc = 0;
    for (int i = 0; i < 64; ++i) {
        const uint8_t cls = kFilter.outside[p[i]];
        if (cls == kSpace) sp |= uint64_t{1} << i;
        else if (cls == kBackslash || cls == kQuote) sc |= uint64_t{1} << i;
    }
    *space = sp;
    *special = sc;
#endif
}

inline int32_t LowestBit(uint64_t v) { return static_cast<int32_t>(__builtin_ctzll(v)); }
// Without a population-count instruction in the baseline instruction set, the builtin is a
// library call; this is a few arithmetic steps.
inline int32_t Ones(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int32_t>((v * 0x0101010101010101ull) >> 56);
}
// Bits from, ..., to - 1; 0 <= from < to <= 64.
inline uint64_t Bits(int32_t from, int32_t to) {
    const uint64_t below = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return below & ~((uint64_t{1} << from) - 1);
}

// Appends the bytes of src[0, 64) that keep marks to out; answers the new end. A few long
// runs are moved 16 bytes at a time (both buffers have the slack for the overshoot); many
// short ones byte by byte, without a branch per byte.
inline uint8_t* CopyKept(const uint8_t* src, uint64_t keep, uint8_t* out) {
    if (keep == ~uint64_t{0}) {
        memcpy(out, src, 64);
        return out + 64;
    }
    if (Ones(keep & ~(keep << 1)) > 3) {
        for (int32_t i = 0; i < 64; ++i) {
            *out = src[i];
            out += (keep >> i) & 1u;
        }
        return out;
    }
    while (keep) {
        const int32_t start = LowestBit(keep);
        const int32_t run = LowestBit(~(keep >> start));  // keep is not all ones past start
        for (int32_t i = 0; i < run; i += 16) memcpy(out + i, src + start + i, 16);
        out += run;
        keep = start + run >= 64 ? 0 : keep & (~uint64_t{0} << (start + run));
    }
    return out;
}

// Filters raw[0, len) from the state (escape, inQuotes) into text and the three maps. The
// rules are FilterInto's without its NUL rule, applied a word of 64 bytes at a time: between
// two quotes or backslashes every byte is text inside a quoted section, and outside one
// whitespace is dropped (leaving escape as it is) and anything else is text (clearing it).
void FilterBlock(ReadAhead* ra, uint32_t escape, uint32_t inQuotes) {
    uint8_t* out = ra->text;
    const int32_t words = (ra->len + 63) / 64;
    for (int32_t w = 0; w < words; ++w) {
        const uint8_t* src = ra->raw + 64 * w;
        const int32_t m = ra->len - 64 * w < 64 ? ra->len - 64 * w : 64;
        uint64_t space, special;
        Classify64(src, &space, &special);
        special &= Bits(0, m);
        uint64_t keep = 0, esc = 0, quo = 0;
        int32_t i = 0;  // bytes of the word handled
        for (;;) {
            const int32_t next = special ? LowestBit(special) : m;
            if (next > i) {
                const uint64_t run = Bits(i, next);
                if (inQuotes) {
                    keep |= run;
                    quo |= run;
                    escape = 0;
                } else {
                    const uint64_t k = run & ~space;
                    keep |= k;
                    if (escape) {
                        esc |= k ? ((k & (0 - k)) - 1) & run : run;
                        if (k) escape = 0;
                    }
                }
            }
            if (next >= m) break;
            const uint64_t bit = uint64_t{1} << next;
            if (src[next] == '\\') {
                keep |= bit;
                escape ^= 1u;
            } else if (escape) {  // an escaped quote is text
                keep |= bit;
                escape = 0;
            } else {
                inQuotes ^= 1u;
            }
            if (escape) esc |= bit;
            if (inQuotes) quo |= bit;
            special &= special - 1;
            i = next + 1;
        }
        ra->kept[w] = keep;
        ra->escape[w] = esc;
        ra->quoted[w] = quo;
        out = CopyKept(src, keep, out);
    }
}

// Kept bytes among raw[from, from + n), n > 0.
int32_t CountKept(const uint64_t* kept, int32_t from, int32_t n) {
    const int32_t last = from + n - 1;
    const int32_t w0 = from / 64, w1 = last / 64;
    const uint64_t head = kept[w0] >> (from % 64);
    const uint64_t tailMask = Bits(0, last % 64 + 1);
    if (w0 == w1) return Ones(head & (tailMask >> (from % 64)));
    int32_t count = Ones(head);
    for (int32_t w = w0 + 1; w < w1; ++w) count += Ones(kept[w]);
    return count + Ones(kept[w1] & tailMask);
}

inline uint32_t BitAt(const uint64_t* map, int32_t i) {
    return static_cast<uint32_t>(map[i / 64] >> (i % 64)) & 1u;
}

// Hands n bytes of a bulk block on to the window, as FilterInto would have filtered them.
void ServeBulk(ReaderState* st, ReadAhead* ra, int32_t n) {
    const int32_t count = CountKept(ra->kept, ra->pos, n);
    assert(st->filled + count <= kReaderWindow);
    memcpy(st->window + st->filled, ra->text + ra->textPos, static_cast<size_t>(count));
    st->filled += count;
    ra->textPos += count;
    const int32_t last = ra->pos + n - 1;
    st->escape = BitAt(ra->escape, last);
    st->inQuotes = BitAt(ra->quoted, last);
    ra->pos += n;
}

// Reads the next block from the file. It is filtered in bulk when it holds no NUL and no
// NUL earlier in the chunk being read is dropping the chunk's rest: the dropped bytes would
// leave the filter state as it is, which the bulk pass cannot know beforehand.
void LoadBlock(ReaderState* st, ReadAhead* ra, bool dropping) {
    const int32_t n = PlatFileRead(st->file, ra->raw, st->blockBytes);
    ra->pos = 0;
    ra->len = n > 0 ? (n < st->blockBytes ? n : st->blockBytes) : 0;
    ra->textPos = 0;
    ra->bulk = 0;
    if (ra->len == 0 || st->chunked || dropping) return;
    if (memchr(ra->raw, 0, static_cast<size_t>(ra->len))) return;
    memset(ra->raw + ra->len, 0, 64);  // the bulk filter reads the last word whole
    FilterBlock(ra, st->escape, st->inQuotes);
    ra->bulk = 1;
}

// One read of up to want bytes from the file, filtered into the window. Answers the bytes
// read (0 at the end of the file or on a read error). With a read-ahead block the bytes come
// from memory, and the block is refilled from the file as often as the read needs, so the
// window receives the same chunk a direct read of want bytes would have given it.
int32_t ReadChunk(ReaderState* st, int32_t want) {
    ReadAhead* ra = st->block;
    if (!ra) {
        uint8_t direct[kReaderWindow];
        const int32_t got = PlatFileRead(st->file, direct, want);
        if (got <= 0) return 0;
        const int32_t used = got < want ? got : want;
        FilterInto(st, direct, used);
        return used;
    }
    int32_t got = 0;
    bool dropping = false;  // a NUL ended the chunk: the rest is read but not kept
    while (got < want) {
        if (ra->pos == ra->len) {
            LoadBlock(st, ra, dropping);
            if (ra->len == 0) break;
        }
        int32_t take = ra->len - ra->pos;
        if (take > want - got) take = want - got;
        if (ra->bulk) {
            ServeBulk(st, ra, take);
        } else {
            if (!dropping) dropping = FilterInto(st, ra->raw + ra->pos, take);
            ra->pos += take;
        }
        got += take;
    }
    return got;
}

}  // namespace

void ReaderReset(ReaderState* st) {
    st->filled = 0;
    st->cursor = 0;
    st->escape = 0;
    st->totalRead = 0;
    st->inQuotes = 0;
    st->file = nullptr;
    st->utf8 = 0;
    st->charset = 0;
    st->fileSize = -1;
    st->block = nullptr;
    st->blockBytes = kReaderBlockBytes;
    st->chunked = 0;
}

void ReaderClose(ReaderState* st) {
    if (st->file) PlatFileClose(st->file);
    st->file = nullptr;
    PlatHeapFree(st->block);
    st->block = nullptr;
}

int32_t ReaderOpen(ReaderState* st, const KZWChar* path) {
    // A reader reads one file: a second open would have to decide what becomes of the
    // window, the filter state and the settings; it is refused and the first file stays.
    if (!path || st->file) return 0;
    PlatFile file = PlatFileOpenRead(path);
    if (!file) return 0;
    st->file = file;
    const int64_t size = PlatFileSize(file);
    // totalRead is 32-bit: a larger file is read up to the 32-bit limit.
    st->fileSize = size < 0 ? -1 : (size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size));
    // Without the block the reader still works, one file read per window refill.
    if (st->blockBytes < 1 || st->blockBytes > kReaderBlockBytes)
        st->blockBytes = kReaderBlockBytes;
    st->block = static_cast<ReadAhead*>(PlatHeapAlloc(sizeof(ReadAhead)));
    if (st->block) {
        st->block->len = 0;
        st->block->pos = 0;
        st->block->textPos = 0;
        st->block->bulk = 0;
    }
    st->cursor = 0;
    return ReaderFill(st, 0);
}

int32_t ReaderFill(ReaderState* st, int32_t s) {
    st->filled = s;
    if (!st->file || st->totalRead >= st->fileSize) return 0;
    for (;;) {
        int32_t want = kReaderWindow - st->filled;
        // Never past the size taken at open: keeps totalRead in range.
        const int32_t left = st->fileSize - st->totalRead;
        if (want > left) want = left;
        if (want <= 0) break;
        const int32_t got = ReadChunk(st, want);
        st->totalRead += got;
        if (got == 0 || st->totalRead >= st->fileSize || st->filled >= kReaderWindow) break;
    }
    return 1;
}

int32_t ReaderCompactAndLookAhead(ReaderState* st, int32_t n, const uint8_t** out) {
    assert(0 <= st->cursor && st->cursor <= st->filled && st->filled == kReaderWindow);
    const int32_t k = st->filled - st->cursor;
    assert(k < n);
    memmove(st->window, st->window + st->cursor, static_cast<size_t>(k));
    st->cursor = 0;
    ReaderFill(st, k);
    *out = st->window;
    return n < st->filled ? n : st->filled;
}

int32_t ReaderConsumeAll(ReaderState* st) {
    assert(0 <= st->cursor && st->cursor <= st->filled && st->filled <= kReaderWindow);
    st->cursor = 0;
    ReaderFill(st, 0);
    return 1;
}
