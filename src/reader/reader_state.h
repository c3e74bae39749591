// The description reader's data block and the steps its message procedure is built from.
// Private to the reader; tests and the fuzz harness include it to check the window's
// invariants, and the loading code reaches the steps through load_reader.h only.
//
// The window holds filtered text: bytes [0, cursor) are consumed, [cursor, filled) are the
// next bytes of the token stream. Invariants kept by every step:
//   0 <= cursor <= filled <= kReaderWindow;
//   filled < kReaderWindow only once the file has been read to its end (or a read failed);
//   cursor == filled only when the window is empty, that is when every byte is consumed.
// Beneath the window the file is read in large blocks, so that the window's many small
// refills come from memory; the window still sees exactly the chunks it asked for. A block
// without NUL bytes is filtered in one pass when it is read: the filtered text does not
// depend on how such bytes are cut into chunks, so a fill copies its chunks' share of that
// text, and takes from per-byte bit maps how many bytes each chunk keeps and the filter
// state after it. A block holding a NUL is filtered chunk by chunk, as the chunks come.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kzui/kzui.h"
#include "platform/platform.h"

enum : int32_t {
    kReaderWindow = 1024,           // the window, and the most any look-ahead can see
    kReaderStringLookAhead = 1023,  // a string with its closing brace
    kReaderIntLookAhead = 32,       // an integer with its closing brace
    kReaderKeyLookAhead = 12,       // a key of at most 11 characters with its brace
    kReaderBlockBytes = 64 * 1024,  // the read-ahead block beneath the window
};

// The read-ahead block. Bit i of word w in the maps describes raw byte 64 * w + i.
struct ReadAhead {
    int32_t len;      // bytes held in raw
    int32_t pos;      // bytes of raw already handed to the window
    int32_t textPos;  // with bulk: bytes of text that raw[0, pos) yields
    uint32_t bulk;    // nonzero: text and the maps below describe raw (no NUL in it)
    uint64_t kept[kReaderBlockBytes / 64];    // the filter keeps the byte
    uint64_t escape[kReaderBlockBytes / 64];  // escape is on after the byte
    uint64_t quoted[kReaderBlockBytes / 64];  // inQuotes is on after the byte
    uint8_t raw[kReaderBlockBytes + 64];      // file bytes; the slack lets the bulk filter
    uint8_t text[kReaderBlockBytes + 64];     // read and write whole 16-byte words
};

struct ReaderState {
    uint8_t window[kReaderWindow];  // filtered text
    int32_t filled;                 // valid bytes in window
    int32_t cursor;                 // offset in window of the next byte to read
    uint32_t escape;                // filter: the text passed on ends in an odd backslash run
    int32_t totalRead;              // bytes read from the file so far
    uint32_t inQuotes;              // filter: inside a quoted section
    PlatFile file;                  // owned; closed by finish
    uint32_t utf8;                  // nonzero: wide strings decode UTF-8, else the ANSI page
    uint32_t charset;               // kept for the reader's clients only

    // Beneath the window; not part of the protocol.
    int32_t fileSize;  // taken at open, clamped to the 32-bit range; -1 when unknown
    ReadAhead* block;  // owned (PlatHeapAlloc); null: read straight through
    // Set by tests before READ_OPEN, to compare the two ways of filtering and to cross
    // block boundaries with small files; ReaderReset gives the defaults.
    int32_t blockBytes;  // bytes per block read, 1 .. kReaderBlockBytes
    uint32_t chunked;    // nonzero: every block is filtered chunk by chunk
};

// The state of a reader whose class is exactly the library's, dispatching through the
// reader's own procedure; null for null and for any other handle (a host class derived from
// the reader, a descriptor whose procedure was replaced). Such a reader answers each
// FAM_READER message by running the step below of the same name on this state, and nothing
// else: running the step directly is the message. (reader.cpp)
ReaderState* BuiltInReaderState(Handle* reader);

// ---- the window (reader_window.cpp) ----------------------------------------------------
void ReaderReset(ReaderState* st);  // the fresh state; owns nothing afterwards
void ReaderClose(ReaderState* st);  // closes the file and frees the block, if any
// Opens the file and fills the window: 1 when data was read. A reader that already has a
// file answers 0 and keeps reading the one it has.
int32_t ReaderOpen(ReaderState* st, const KZWChar* path);
// Fills the window from offset s; 0 when the file had nothing more to read.
int32_t ReaderFill(ReaderState* st, int32_t s);
// Makes up to n unconsumed bytes visible at *out (compacting and refilling a full window
// that holds fewer than n); answers how many are visible. Consumes nothing. The pointer is
// valid until the next step that fills the window.
int32_t ReaderCompactAndLookAhead(ReaderState* st, int32_t n, const uint8_t** out);
inline int32_t ReaderLookAhead(ReaderState* st, int32_t n, const uint8_t** out) {
    const int32_t k = st->filled - st->cursor;
    if (k < n && st->filled == kReaderWindow) return ReaderCompactAndLookAhead(st, n, out);
    *out = st->window + st->cursor;
    if (n <= 0) return 0;
    return n < k ? n : k;
}
// Consumes n bytes: 0 and nothing changed when fewer than n are buffered.
int32_t ReaderConsumeAll(ReaderState* st);  // consumes every buffered byte and refills
inline int32_t ReaderConsume(ReaderState* st, int32_t n) {
    const int32_t k = st->filled - st->cursor;
    if (n < 0 || n > k) return 0;
    if (n == k) return ReaderConsumeAll(st);
    st->cursor += n;
    return 1;
}
// The byte at the cursor, or -1 at the end of data. Never refills.
inline int32_t ReaderPeekByte(const ReaderState* st) {
    return st->cursor < st->filled ? st->window[st->cursor] : -1;
}

// ---- the tokens (reader_tokens.cpp) ----------------------------------------------------
int32_t ReadPeek(ReaderState* st, int32_t max, void* dst);
int32_t ReadTag(ReaderState* st, char* buffer, int32_t size);
const KeyTableRow* ReadLookupRow(ReaderState* st, const KeyTableRow* table, int32_t rows);
int32_t ReadLookup(ReaderState* st, const KeyTableRow* table, int32_t rows);

// A strictly ascending key table whose keys all have four characters, with the row of each
// key at the slot that a multiplicative hash of its bytes gives (-1: no row). Made at compile
// time by MakeKeyIndex4 below.
struct KeyIndex4 {
    const KeyTableRow* table;
    int32_t rows;
    uint32_t multiplier;  // 0: no multiplier separates the keys; the index is unusable
    int8_t slots[16];
};
constexpr uint32_t KeyWord4(const char* key) {
    return static_cast<uint32_t>(static_cast<uint8_t>(key[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(key[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(key[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(key[3])) << 24;
}
constexpr int32_t KeySlot4(uint32_t word, uint32_t multiplier) {
    return static_cast<int32_t>((word * multiplier) >> 28);
}
template <int32_t N>
constexpr KeyIndex4 MakeKeyIndex4(const KeyTableRow (&table)[N]) {
    KeyIndex4 index{table, N, 0, {}};
    for (const KeyTableRow& row : table) {
        for (int32_t i = 0; i < 4; ++i) {
            if (!row.key[i]) return index;
        }
        if (row.key[4]) return index;
    }
    for (uint32_t k = 1; k < 4096 && N <= 16; ++k) {
        const uint32_t multiplier = k * 0x9E3779B1u;
        for (int8_t& slot : index.slots) slot = -1;
        bool separate = true;
        for (int32_t r = 0; r < N && separate; ++r) {
            int8_t& slot = index.slots[KeySlot4(KeyWord4(table[r].key), multiplier)];
            separate = slot < 0;
            slot = static_cast<int8_t>(r);
        }
        if (separate) {
            index.multiplier = multiplier;
            return index;
        }
    }
    for (int8_t& slot : index.slots) slot = -1;
    return index;
}
// ReadLookup with the index's table, which gives the same answer (at most one row matches a
// tag in a strictly ascending table), found by the slot of the tag's four bytes.
int32_t ReadLookupIndexed(ReaderState* st, const KeyIndex4& index);
int32_t ReadString(ReaderState* st, char* dst, int32_t size);
int32_t ReadInt(ReaderState* st, int32_t* out);
int32_t ReadSkipBlock(ReaderState* st);
int32_t ReadAtEnd(ReaderState* st);
int32_t ReadRect(ReaderState* st, KZRect* out);
int32_t ReadPoint(ReaderState* st, KZPoint* out);
int32_t ReadWString(ReaderState* st, KZWChar* dst, int32_t capacity);

// The reader's own key tables, sorted by key as the halving search needs.
extern const KeyTableRow RectKeyTable[4];
extern const KeyTableRow PointKeyTable[2];
