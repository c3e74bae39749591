/*
 * Filters a file chunk by chunk into a window whose bytes remember their file offsets, and replays
 * reads of tags, strings and integers on it. Open does the first Fill and must come before the
 * reads. These look ahead, then move through Consume, which refills the window once it is used up;
 * after Open, an empty window thus means that the file has no kept bytes left. A failed read keeps
 * its place, except in SkipBlock and IntBlock, which move as they go.
 */
#include "reader_model.h"

#include <string.h>

namespace kzd {
namespace {
// Must match the length of window_, since Fill stores up to this many bytes there.
constexpr int32_t kWindow = 1024;
}

// Keeps the first s bytes of the window and appends filtered ones. Chunks shrink to the room left:
// if the first 1024 bytes keep 824, the next chunk is 200. Returns 0 when the file was already
// used up, with filled_ still cut to s.
int32_t ReaderModel::Fill(int32_t s) {
    filled_ = s;
    const int64_t size = static_cast<int64_t>(file_.size());
    if (totalRead_ >= size) return 0;
    for (;;) {
        int64_t want = kWindow - filled_;
        if (want > size - totalRead_) want = size - totalRead_;
        if (want <= 0) break;
        // One chunk: a NUL ends what the chunk keeps.
        bool dropping = false;
        for (int64_t i = 0; i < want; ++i) {
            const int64_t at = totalRead_ + i;
            const uint8_t c = static_cast<uint8_t>(file_[static_cast<size_t>(at)]);
            // Dropped bytes change neither escape_ nor inQuotes_, yet the whole chunk counts as
            // read below.
            if (dropping) continue;
            bool keep = true;
            if (c == 0) {
                dropping = true;
                continue;
            } else if (c == '\\') {
                escape_ = !escape_;
            } else if ((c == '\'' || c == '"') && !escape_) {
                inQuotes_ = !inQuotes_;
                keep = false;
            } else if (!inQuotes_ && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
                keep = false;  // escape unchanged
            } else {
                escape_ = false;
            }
            if (keep) window_[filled_++] = Byte{c, at};
        }
        totalRead_ += want;
        if (totalRead_ >= size || filled_ >= kWindow) break;
    }
    return 1;
}

int32_t ReaderModel::LookAhead(int32_t n) {
    const int32_t k = Available();
    // A window that is not full was cut short by the file's end, so only a full one is worth
    // compacting and refilling.
    if (k < n && filled_ == kWindow) {
        memmove(window_, window_ + cursor_, sizeof(Byte) * static_cast<size_t>(k));
        cursor_ = 0;
        Fill(k);
    }
    const int32_t now = Available();
    return now < n ? now : n;
}

int32_t ReaderModel::Consume(int32_t n) {
    if (n < 0 || cursor_ + n > filled_) return 0;
    // Refilling here rather than at the next read lets callers test for the end with Available()
    // alone.
    if (cursor_ + n == filled_) {
        cursor_ = 0;
        Fill(0);
    } else {
        cursor_ += n;
    }
    return 1;
}

int32_t ReaderModel::Open() {
    if (open_) return 0;
    open_ = true;
    cursor_ = 0;
    return Fill(0);
}

int32_t ReaderModel::Skip(int32_t n) { return Consume(n); }

int32_t ReaderModel::ScanTag(int32_t n) const {
    bool escape = false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = At(i);
        if (c == '\\') {
            escape = !escape;
        } else {
            if (c == '{' && !escape) return i;
            escape = false;
        }
    }
    return -1;
}

// size counts the brace too, so 12 allows a tag of up to 11 bytes.
int32_t ReaderModel::Tag(int32_t size, std::string* tag, bool consume) {
    if (size <= 0) return 0;
    const int32_t n = LookAhead(size);
    const int32_t len = ScanTag(n);
    if (len < 0) return 0;
    if (tag) {
        tag->clear();
        for (int32_t i = 0; i < len; ++i) *tag += static_cast<char>(At(i));
    }
    return consume ? Consume(len + 1) : 1;
}

// More than a test: a closing brace that is found is consumed.
int32_t ReaderModel::AtEnd() {
    if (Available() <= 0 || At(0) != '}') return 0;
    return Consume(1);
}

int32_t ReaderModel::SkipBlock(std::string* tag) {
    int64_t depth = -1;
    bool escape = false;
    if (tag) tag->clear();
    for (;;) {
        if (Available() <= 0) return 0;
        const uint8_t c = At(0);
        if (tag && depth < 0 && !(c == '{' && !escape)) *tag += static_cast<char>(c);
        if (c == '\\') {
            escape = !escape;
        } else {
            if (!escape) {
                if (c == '{') {
                    // Depth starts at -1, so the first brace gives 0 and is lifted to 1; otherwise
                    // the test below would end the block at its opening. For ab{c{d}} the depth
                    // then runs 1, 2, 1, 0.
                    if (++depth == 0) depth = 1;
                } else if (c == '}') {
                    --depth;
                }
            }
            escape = false;
        }
        Consume(1);
        if (depth == 0) return 1;
    }
}

int32_t ReaderModel::String(int32_t size, std::string* text) {
    if (size <= 0) return 0;
    const int32_t n = LookAhead(1023);
    if (n <= 0) return 0;
    enum { kNormal, kEscape, kClosing } state = kNormal;
    int32_t out = 0;
    std::string value;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = At(i);
        if (state == kNormal) {
            if (c == '\\') {
                state = kEscape;
            } else if (c == '\'' || c == '"') {
                state = kClosing;
            } else if (c == '}') {
                state = kClosing;
                // Steps back so that the closing state sees this same brace.
                --i;
            } else {
                if (out >= size) return 0;
                ++out;
                value += static_cast<char>(c);
            }
        } else if (state == kEscape) {
            // An unknown escape keeps its backslash and counts as two bytes; an escaped brace
            // loses it and counts as one.
            const int32_t bytes = (c != '\\' && c != '\'' && c != '"' && c != '}') ? 2 : 1;
            if (out + bytes > size) return 0;
            out += bytes;
            if (bytes == 2) value += '\\';
            value += static_cast<char>(c);
            state = kNormal;
        } else {
            // Leaves room for the terminator: with size 4, abc passes and abcd fails here.
            if (c != '}' || out >= size) return 0;
            if (text) *text = value;
            return Consume(i + 1);
        }
    }
    return 0;
}

// Checks the form only, without computing a value; the closing brace must come within 32 bytes.
int32_t ReaderModel::Int() {
    const int32_t n = LookAhead(32);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = At(i);
        if (c == '}') return Consume(i + 1);
        if (!((c == '-' && i == 0) || (c >= '0' && c <= '9'))) return 0;
    }
    return 0;
}

int32_t ReaderModel::IntBlock(const KeyTableRow* table, int32_t rows, bool* failedAtKey,
                              std::string* key) {
    for (;;) {
        if (AtEnd()) return 1;
        std::string tag;
        bool found = false;
        // Peeks without consuming, so that an unknown key leaves Offset() at the key itself.
        if (Tag(12, &tag, false)) {
            for (int32_t r = 0; r < rows; ++r) found = found || tag == table[r].key;
        }
        if (!found) {
            *failedAtKey = true;
            return 0;
        }
        Consume(static_cast<int32_t>(tag.size()) + 1);
        *key = tag;
        if (!Int()) {
            *failedAtKey = false;
            return 0;
        }
    }
}

// Bytes the filter dropped have no entry in the window, so the offset jumps over them.
int64_t ReaderModel::Offset() const {
    return Available() > 0 ? window_[cursor_].origin : static_cast<int64_t>(file_.size());
}

Filtered FilterWhole(const std::string& file) {
    ReaderModel model(file);
    Filtered out;
    model.Open();
    // Consuming whole windows refills exactly as a reader read to its end would.
    for (;;) {
        const int64_t at = model.Offset();
        if (at >= static_cast<int64_t>(file.size())) break;
        out.text += file[static_cast<size_t>(at)];
        out.origin.push_back(at);
        if (!model.Skip(1)) break;
    }
    return out;
}

}  // namespace kzd
