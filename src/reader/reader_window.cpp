// The reader's window: the byte filter, filling, look-ahead with compaction, consuming, and
// the read-ahead block beneath it all.
//
// The filter's state (escape, inQuotes) lives in the reader and carries over from one read
// to the next, so a quoted section or a backslash run may straddle any chunk boundary. A NUL
// byte ends the chunk being filtered: the chunk is the window's read of up to
// 1024 - filled bytes, whatever the read-ahead block beneath it happens to hold, so the bytes
// a NUL drops do not depend on how the file is buffered.
#include <assert.h>
#include <string.h>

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
        outside[uint8_t{' '}] = outside[uint8_t{'\t'}] = outside[uint8_t{'\n'}] = outside[uint8_t{'\r'}] = kSpace;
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

// One read of up to want bytes from the file, filtered into the window. Answers the bytes
// read (0 at the end of the file or on a read error). With a read-ahead block the bytes come
// from memory, and the block is refilled from the file as often as the read needs, so the
// window receives the same chunk a direct read of want bytes would have given it.
int32_t ReadChunk(ReaderState* st, int32_t want) {
    if (!st->block) {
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
        if (st->blockPos == st->blockLen) {
            const int32_t n = PlatFileRead(st->file, st->block, kReaderBlockBytes);
            st->blockPos = 0;
            st->blockLen = n > 0 ? (n < kReaderBlockBytes ? n : kReaderBlockBytes) : 0;
            if (st->blockLen == 0) break;
        }
        int32_t take = st->blockLen - st->blockPos;
        if (take > want - got) take = want - got;
        if (!dropping) dropping = FilterInto(st, st->block + st->blockPos, take);
        st->blockPos += take;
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
    st->blockLen = 0;
    st->blockPos = 0;
}

void ReaderClose(ReaderState* st) {
    if (st->file) PlatFileClose(st->file);
    st->file = nullptr;
    PlatHeapFree(st->block);
    st->block = nullptr;
    st->blockLen = 0;
    st->blockPos = 0;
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
    st->block = static_cast<uint8_t*>(PlatHeapAlloc(kReaderBlockBytes));
    st->blockLen = 0;
    st->blockPos = 0;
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
