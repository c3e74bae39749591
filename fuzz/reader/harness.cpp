// Fuzz harness for the description reader. An input is
//     [file bytes] [op bytes ...] [trailer]
// where the trailer's low 6 bits count the op bytes before it, its bit 6 makes the
// read-ahead block's allocation fail (so the reader reads straight from the file) and its
// bit 7 makes the blocks small (1 to 300 bytes, from the file's size). The file
// bytes are written to a scratch file and opened by their UTF-16 path; each op byte chooses a
// selector (low 5 bits) and a size class (high 3 bits). An input without ops runs a
// loader-like walk over the file.
//
// Every message is checked against the reader's invariants (cursor and fill within the
// window, destinations never written past their size, failing token reads consuming
// nothing). When the file holds no NUL byte the filtered text does not depend on how the
// file is chunked, and every answer is also checked against a plain model of the format that
// works on the whole filtered text at once.
//
// With a read-ahead block the program runs twice, the blocks filtered in bulk and chunk by
// chunk, and the two runs must agree on everything: each answer, what each destination
// holds, and the window, its fill, cursor, filter state and totalRead after each message.
//
// Built two ways: as a libFuzzer program, and compiled into the test suite with
// KZ_FUZZ_REPLAY defined, which replays the corpus through KzReaderFuzzOne.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "reader/reader_state.h"

namespace kzfuzz {

// The input being replayed, named in a failure message; null while fuzzing.
const char* gInputName = nullptr;

// A failed check aborts: the fuzzer keeps the input, the replay test fails on it.
[[noreturn]] void Fail(const char* what, int line) {
    fprintf(stderr, "reader fuzz check failed: %s (harness.cpp:%d)%s%s\n", what, line,
            gInputName ? " on " : "", gInputName ? gInputName : "");
    abort();
}
#define KZ_FUZZ_CHECK(cond)                 \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

const KeyTableRow kElementKeys[12] = {
    {"abbr", 1}, {"bind", 2}, {"chst", 3}, {"enab", 4},  {"halg", 5},  {"lnbk", 6},
    {"maxr", 7}, {"name", 8}, {"orig", 9}, {"size", 10}, {"unic", 11}, {"visi", 12},
};
const int32_t kSizes[8] = {0, 1, 2, 5, 12, 13, 256, 1024};

enum Action {
    kSkip,
    kSkipBlock,
    kPeek,
    kAtEnd,
    kTag,
    kLookup,
    kString,
    kInt,
    kRect,
    kPoint,
    kLookupRow,
    kSetUtf8,
    kWString,
    kWalk,
    kSetCharset,
    kActions
};

// ---- the model: the format on the whole filtered text -----------------------------------
std::string ModelFilter(const std::string& raw) {
    std::string out;
    bool escape = false, quoted = false;
    for (unsigned char c : raw) {
        if (c == '\\') {
            out += static_cast<char>(c);
            escape = !escape;
        } else if (c == '\'' || c == '"') {
            if (escape) {
                out += static_cast<char>(c);
                escape = false;
            } else {
                quoted = !quoted;
            }
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            // dropped, escape unchanged
        } else {
            out += static_cast<char>(c);
            escape = false;
        }
    }
    return out;
}

struct Model {
    std::string text;  // the whole filtered text
    size_t pos = 0;    // bytes consumed
    bool utf8 = false;

    std::string Ahead(int32_t n) const {
        if (n <= 0) return std::string();
        size_t len = text.size() - pos;
        if (len > 1024) len = 1024;
        if (static_cast<size_t>(n) < len) len = static_cast<size_t>(n);
        return text.substr(pos, len);
    }
    // Tag length within s, or -1.
    static int TagEnd(const std::string& s) {
        int run = 0;  // backslashes right before
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '{' && run % 2 == 0) return static_cast<int>(i);
            run = s[i] == '\\' ? run + 1 : 0;
        }
        return -1;
    }
    // The row matched by a linear search, or null.
    const KeyTableRow* Find(const KeyTableRow* table, int rows, int* len) const {
        std::string ahead = Ahead(12);
        int end = TagEnd(ahead);
        if (end < 0) return nullptr;
        std::string tag = ahead.substr(0, static_cast<size_t>(end));
        for (int i = 0; i < rows; ++i) {
            if (strnlen(table[i].key, 12) < 12 && tag == table[i].key) {
                *len = end;
                return &table[i];
            }
        }
        return nullptr;
    }
    // The string at pos: true and its value and length with the brace when well-formed.
    bool String(std::string* value, size_t* used) const {
        std::string ahead = Ahead(1023);
        value->clear();
        size_t i = 0;
        while (i < ahead.size()) {
            char c = ahead[i++];
            if (c == '\\') {
                if (i >= ahead.size()) return false;
                char e = ahead[i++];
                if (e != '\\' && e != '\'' && e != '"' && e != '}') *value += '\\';
                *value += e;
            } else if (c == '}' || c == '\'' || c == '"') {
                if (c != '}') {
                    if (i >= ahead.size() || ahead[i] != '}') return false;
                    ++i;
                }
                *used = i;
                return true;
            } else {
                *value += c;
            }
        }
        return false;
    }
    bool Int(int32_t* value, size_t* used) const {
        std::string ahead = Ahead(32);
        size_t brace = ahead.find('}');
        if (brace == std::string::npos) return false;
        std::string t = ahead.substr(0, brace);
        bool neg = !t.empty() && t[0] == '-';
        long double v = 0;
        for (size_t i = neg ? 1 : 0; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        if (neg) v = -v;
        *value = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
        *used = brace + 1;
        return true;
    }
    // Skips an entry: answers the result; pos moves either way.
    int SkipBlock() {
        long depth = -1;
        bool escape = false;
        while (pos < text.size()) {
            char c = text[pos++];
            if (c == '\\') {
                escape = !escape;
                continue;
            }
            if (!escape) {
                if (c == '{') {
                    if (++depth == 0) depth = 1;
                } else if (c == '}') {
                    --depth;
                }
            }
            escape = false;
            if (depth == 0) return 1;
        }
        return 0;
    }
};

// ---- the run ----------------------------------------------------------------------------
struct Run {
    Handle* reader = nullptr;
    Model model;
    bool checked = false;  // the model applies (no NUL in the file)
    int budget = 0;        // messages left
    // Per message, a hash of its answer, what its destination holds and the window's state
    // after it; note adds to the message's hash, NoteState closes it.
    std::vector<uint64_t> trace;
    uint64_t hash = 0;

    void Note(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        uint64_t h = hash ^ (n * 0x9E3779B97F4A7C15ull);
        for (; n >= 8; n -= 8, b += 8) {
            uint64_t w;
            memcpy(&w, b, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        for (; n > 0; --n, ++b) h = (h ^ *b) * 0x100000001B3ull;
        hash = h;
    }
    void NoteState() {
        const ReaderState* st = St();
        const int32_t fields[5] = {st->filled, st->cursor, static_cast<int32_t>(st->escape),
                                   st->totalRead, static_cast<int32_t>(st->inQuotes)};
        Note(fields, sizeof fields);
        Note(st->window, static_cast<size_t>(st->filled));
        trace.push_back(hash);
        hash = 0;
    }

    ReaderState* St() const {
        return static_cast<ReaderState*>(CKZGetObjData(TYPE_READER, reader));
    }
    KZWord Send(uint32_t sel, KZWord a, const void* b) {
        return KZInterface(reader, FAM_READER, sel, a, reinterpret_cast<KZWord>(b));
    }
    std::string Buffered() const {
        const ReaderState* st = St();
        return std::string(reinterpret_cast<const char*>(st->window) + st->cursor,
                           static_cast<size_t>(st->filled - st->cursor));
    }
    void CheckWindow() const {
        const ReaderState* st = St();
        KZ_FUZZ_CHECK(st->filled >= 0 && st->filled <= kReaderWindow);
        KZ_FUZZ_CHECK(st->cursor >= 0 && st->cursor <= st->filled);
        KZ_FUZZ_CHECK(st->cursor < st->filled || (st->cursor == 0 && st->filled == 0));
        KZ_FUZZ_CHECK(st->totalRead >= 0);
        KZ_FUZZ_CHECK(st->filled == kReaderWindow || st->totalRead >= st->fileSize);
        if (checked) {
            // The buffered bytes are the model's next ones.
            const size_t k = static_cast<size_t>(st->filled - st->cursor);
            KZ_FUZZ_CHECK(model.pos <= model.text.size());
            KZ_FUZZ_CHECK(k <= model.text.size() - model.pos);
            KZ_FUZZ_CHECK(memcmp(st->window + st->cursor, model.text.data() + model.pos, k) == 0);
            KZ_FUZZ_CHECK(k > 0 || model.pos == model.text.size());
        }
    }
    // A failed token read leaves the stream as it was: what was buffered still comes next.
    // (With the model the position itself is checked; the copy is needed only without it.)
    void CheckUnconsumed(const std::string& before) const {
        if (checked) return;
        std::string now = Buffered();
        KZ_FUZZ_CHECK(now.compare(0, before.size(), before) == 0);
    }

    KZWord Exec(int action, int32_t size) {
        if (--budget < 0) return 0;
        const std::string before = checked ? std::string() : Buffered();
        KZWord r = 0;
        switch (action) {
            case kSkip: {
                const int32_t n = size - 1;  // -1 included
                const int32_t k = St()->filled - St()->cursor;
                r = Send(READ_SKIP, n, nullptr);
                KZ_FUZZ_CHECK(r == (n >= 0 && n <= k ? 1 : 0));
                if (r) model.pos += static_cast<size_t>(n);
                else CheckUnconsumed(before);
                break;
            }
            case kSkipBlock: {
                r = Send(READ_SKIP_BLOCK, 0, nullptr);
                if (checked) KZ_FUZZ_CHECK(r == model.SkipBlock());
                break;
            }
            case kPeek: {
                std::vector<char> dst(static_cast<size_t>(size) + 1, '\x5a');
                r = Send(READ_PEEK, size, size ? dst.data() : nullptr);
                KZ_FUZZ_CHECK(r >= 0 && r <= size);
                KZ_FUZZ_CHECK(dst[static_cast<size_t>(size)] == '\x5a');
                Note(dst.data(), dst.size());
                if (checked) {
                    KZ_FUZZ_CHECK(std::string(dst.data(), static_cast<size_t>(r)) ==
                                  model.Ahead(size));
                }
                CheckUnconsumed(before);
                break;
            }
            case kAtEnd: {
                r = Send(READ_AT_END, 0, nullptr);
                if (checked) {
                    const bool end = model.pos < model.text.size() && model.text[model.pos] == '}';
                    KZ_FUZZ_CHECK(r == (end ? 1 : 0));
                    if (end) ++model.pos;
                }
                break;
            }
            case kTag: {
                char* dst = new char[static_cast<size_t>(size)];  // exact, for the sanitizer
                memset(dst, 0x7e, static_cast<size_t>(size));     // the trace hashes it whole
                r = Send(READ_TAG, size, dst);
                if (r) KZ_FUZZ_CHECK(memchr(dst, 0, static_cast<size_t>(size)) != nullptr);
                if (checked) {
                    const std::string ahead = model.Ahead(size);
                    const int end = Model::TagEnd(ahead);
                    KZ_FUZZ_CHECK(r == (end >= 0 ? 1 : 0));
                    if (r) {
                        KZ_FUZZ_CHECK(std::string(dst) ==
                                      ahead.substr(0, static_cast<size_t>(end)));
                        model.pos += static_cast<size_t>(end) + 1;
                    }
                }
                if (!r) CheckUnconsumed(before);
                Note(dst, static_cast<size_t>(size));
                delete[] dst;
                break;
            }
            case kLookup:
            case kLookupRow: {
                const int32_t rows = 1 + size % 12;
                r = Send(action == kLookup ? READ_LOOKUP : READ_LOOKUP_ROW, rows, kElementKeys);
                if (checked) {
                    int len = 0;
                    const KeyTableRow* row = model.Find(kElementKeys, rows, &len);
                    const KZWord expect = !row                ? 0
                                          : action == kLookup ? row->value
                                                              : reinterpret_cast<KZWord>(row);
                    KZ_FUZZ_CHECK(r == expect);
                    if (row) model.pos += static_cast<size_t>(len) + 1;
                }
                if (!r) CheckUnconsumed(before);
                break;
            }
            case kString: {
                char* dst = new char[static_cast<size_t>(size)];
                memset(dst, 0x7e, static_cast<size_t>(size));
                r = Send(READ_STRING, size, dst);
                if (size > 0) KZ_FUZZ_CHECK(memchr(dst, 0, static_cast<size_t>(size)) != nullptr);
                if (checked) {
                    std::string value;
                    size_t used = 0;
                    const bool ok = model.String(&value, &used) &&
                                    value.size() + 1 <= static_cast<size_t>(size);
                    KZ_FUZZ_CHECK(r == (ok ? 1 : 0));
                    if (ok) {
                        KZ_FUZZ_CHECK(memcmp(dst, value.data(), value.size() + 1) == 0);
                        model.pos += used;
                    }
                }
                if (!r) CheckUnconsumed(before);
                Note(dst, static_cast<size_t>(size));
                delete[] dst;
                break;
            }
            case kInt: {
                int32_t* v = new int32_t(-77);
                r = Send(READ_INT, 0, v);
                if (checked) {
                    int32_t mv = 0;
                    size_t used = 0;
                    const bool ok = model.Int(&mv, &used);
                    KZ_FUZZ_CHECK(r == (ok ? 1 : 0));
                    if (ok) {
                        KZ_FUZZ_CHECK(*v == mv);
                        model.pos += used;
                    }
                }
                if (!r) {
                    KZ_FUZZ_CHECK(*v == -77);
                    CheckUnconsumed(before);
                }
                Note(v, sizeof *v);
                delete v;
                break;
            }
            case kRect:
            case kPoint: {
                const bool rect = action == kRect;
                int32_t* rec = new int32_t[rect ? 4 : 2];
                for (int i = 0; i < (rect ? 4 : 2); ++i) rec[i] = -9;
                r = Send(rect ? READ_RECT : READ_POINT, 0, rec);
                if (checked) {
                    int32_t m[4] = {-9, -9, -9, -9};
                    if (rect) m[0] = m[1] = m[2] = m[3] = 0;
                    const KeyTableRow* table = rect ? RectKeyTable : PointKeyTable;
                    KZWord expect = 0;
                    for (;;) {
                        if (model.pos < model.text.size() && model.text[model.pos] == '}') {
                            ++model.pos;
                            expect = 1;
                            break;
                        }
                        int len = 0;
                        const KeyTableRow* row = model.Find(table, rect ? 4 : 2, &len);
                        if (!row) break;
                        model.pos += static_cast<size_t>(len) + 1;
                        int32_t v = 0;
                        size_t used = 0;
                        if (!model.Int(&v, &used)) break;
                        model.pos += used;
                        m[(row->value - 1) / 4] = v;
                    }
                    KZ_FUZZ_CHECK(r == expect);
                    for (int i = 0; i < (rect ? 4 : 2); ++i) KZ_FUZZ_CHECK(rec[i] == m[i]);
                }
                Note(rec, sizeof(int32_t) * (rect ? 4 : 2));
                delete[] rec;
                break;
            }
            case kSetUtf8:
                r = Send(READ_SET_UTF8, size & 1, nullptr);
                KZ_FUZZ_CHECK(r == 0);
                KZ_FUZZ_CHECK(Send(READ_GET_UTF8, 0, nullptr) == (size & 1));
                model.utf8 = (size & 1) != 0;
                break;
            case kSetCharset:
                r = Send(READ_SET_CHARSET, size, nullptr);
                KZ_FUZZ_CHECK(r == 0);
                KZ_FUZZ_CHECK(Send(READ_GET_CHARSET, 0, nullptr) == size);
                break;
            case kWString: {
                // (the string read inside consumes nothing when it fails; with no room for a
                // wide character the string is still read, and nothing is stored)
                KZWChar* dst = new KZWChar[static_cast<size_t>(size) + 1];
                for (int32_t i = 0; i < size; ++i) dst[i] = 0x7e7e;
                dst[size] = 0x5a5a;
                r = Send(READ_WSTRING, size, size ? dst : nullptr);
                KZ_FUZZ_CHECK(dst[size] == 0x5a5a);
                KZ_FUZZ_CHECK(r >= 0 && (size == 0 || r < size));
                if (r > 0) KZ_FUZZ_CHECK(dst[r] == 0);
                if (checked) {
                    std::string value;
                    size_t used = 0;
                    const bool ok = model.String(&value, &used);
                    if (ok) {
                        model.pos += used;
                        KZWChar wide[1024];
                        int32_t n = PlatMultiByteToWide(model.utf8 ? KZ_CP_UTF8 : KZ_CP_ACP,
                                                        value.c_str(), -1, wide, 1024);
                        if (n >= size) n = size;
                        KZ_FUZZ_CHECK(r == (n > 0 ? n - 1 : 0));
                        KZ_FUZZ_CHECK(memcmp(dst, wide, static_cast<size_t>(r) * sizeof(KZWChar)) ==
                                      0);
                    } else {
                        KZ_FUZZ_CHECK(r == 0);
                    }
                }
                Note(dst, sizeof(KZWChar) * (static_cast<size_t>(size) + 1));
                delete[] dst;
                break;
            }
            default:
                break;
        }
        CheckWindow();
        Note(&r, sizeof r);
        NoteState();
        return r;
    }

    // Reads entries as the loading code does: element keys, child tags, skips.
    void Walk(int depth) {
        while (budget > 0) {
            if (Exec(kAtEnd, 0)) return;
            const KZWord key = Exec(kLookup, 11);
            if (key) {
                switch (key) {
                    case 2:
                        Exec(kRect, 0);
                        break;
                    case 8:
                        Exec(kString, 256);
                        break;
                    case 9:
                    case 10:
                        Exec(kPoint, 0);
                        break;
                    case 11:
                        Exec(kWString, 64);
                        break;
                    default:
                        Exec(kInt, 0);
                        break;
                }
                continue;
            }
            if (Exec(kTag, 5)) {
                if (depth < 12) Walk(depth + 1);
                else if (!Exec(kSkipBlock, 0)) return;
                continue;
            }
            if (!Exec(kSkipBlock, 0)) return;
        }
    }
};

bool WriteScratch(const char* path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace kzfuzz

namespace kzfuzz {

// The program on the file at path: its trace.
std::vector<uint64_t> RunProgram(const char* path, const std::string& file, const uint8_t* opBytes,
                                 size_t ops, bool failBlock, int32_t blockBytes, uint32_t chunked) {
    Run run;
    run.reader = KZCreateObj(TYPE_READER);
    KZ_FUZZ_CHECK(run.reader != nullptr);
    run.St()->blockBytes = blockBytes;
    run.St()->chunked = chunked;
    std::u16string wpath(path, path + strlen(path));
    if (failBlock) PlatFailAllocations(1, 0);  // the read-ahead block
    const KZWord opened = run.Send(READ_OPEN, 0, wpath.c_str());
    PlatFailAllocations(0, 0);
    run.checked = file.find('\0') == std::string::npos;
    if (run.checked) run.model.text = ModelFilter(file);
    KZ_FUZZ_CHECK(opened == (file.empty() ? 0 : 1));
    KZ_FUZZ_CHECK(!failBlock || run.St()->block == nullptr);
    run.CheckWindow();
    run.Note(&opened, sizeof opened);
    run.NoteState();

    // Large files get the messages to reach their end.
    run.budget = 4096 + static_cast<int>(file.size() / 4);
    if (ops == 0) {
        run.Walk(0);
    } else {
        for (size_t i = 0; i < ops; ++i) {
            const int action = (opBytes[i] & 31) % kActions;
            const int32_t sz = kSizes[opBytes[i] >> 5];
            if (action == kWalk) run.Walk(0);
            else run.Exec(action, sz);
        }
    }
    KZRelease(run.reader);
    return run.trace;
}

}  // namespace kzfuzz

// Runs one input; the scratch file at scratchPath (ASCII) is overwritten. Answers 0.
int KzReaderFuzzOne(const uint8_t* data, size_t size, const char* scratchPath) {
    using namespace kzfuzz;
    if (size == 0) return 0;
    const uint8_t trailer = data[size - 1];
    size_t ops = trailer & 63u;
    if (ops > size - 1) ops = size - 1;
    const size_t fileSize = size - 1 - ops;
    const uint8_t* opBytes = data + fileSize;
    if (!WriteScratch(scratchPath, data, fileSize)) return 0;
    const std::string file(reinterpret_cast<const char*>(data), fileSize);
    const bool failBlock = (trailer & 64u) != 0;
    const int32_t blockBytes =
        (trailer & 128u) ? 1 + static_cast<int32_t>(fileSize % 300) : kReaderBlockBytes;

    KZInit();
    const std::vector<uint64_t> bulk =
        RunProgram(scratchPath, file, opBytes, ops, failBlock, blockBytes, 0);
    if (!failBlock) {
        const std::vector<uint64_t> chunked =
            RunProgram(scratchPath, file, opBytes, ops, false, blockBytes, 1);
        // The first message on which they differ is the one to look at.
        size_t i = 0;
        while (i < bulk.size() && i < chunked.size() && bulk[i] == chunked[i]) ++i;
        if (i != bulk.size() || i != chunked.size()) {
            fprintf(stderr, "bulk and chunked readers differ after message %zu\n", i);
            Fail("bulk == chunked", __LINE__);
        }
    }
    KZUninit();
    return 0;
}

#ifndef KZ_FUZZ_REPLAY
#include <unistd.h>

namespace {
char gScratch[64];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // tmpfs where there is one: the harness writes the input as a file each run.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    snprintf(gScratch, sizeof gScratch, "%s/kz_fuzz_reader_%ld.kzd", dir,
             static_cast<long>(getpid()));
    KZInit();  // held for the whole run: the per-input KZInit/KZUninit only count
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return KzReaderFuzzOne(data, size, gScratch);
}
#endif
