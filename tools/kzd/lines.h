// Lines and columns of a text, found in logarithmic time: the line starts are indexed once,
// so a text's diagnostics cost their number plus the text's length, never their product.
// Lines end at a line feed, or at a carriage return that no line feed follows, as editors
// (and the language server protocol) count them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace kzd {

class LineIndex {
public:
    // The text must outlive the index and stay unchanged while it is used.
    explicit LineIndex(const std::string& text);

    // The 0-based line of a byte offset (clamped to the text), and where a line starts (the
    // text's end for a line past the last).
    int64_t Line(int64_t offset) const;
    int64_t LineStart(int64_t line) const;
    int64_t Lines() const { return static_cast<int64_t>(starts_.size()); }
    const std::string& text() const { return text_; }

    // The UTF-16 units from offset's line start to offset. Each UTF-8 sequence counts as its
    // lead byte says (two units for a four-byte one), a byte that leads none as one; an
    // offset inside a sequence stands at the sequence's start.
    int64_t Utf16Column(int64_t offset) const;
    // The byte offset of a column of UTF-16 units (bytes when utf8) in line: past the line's
    // end it is the line's end, past the last line the text's end; a column inside a
    // sequence stands at the sequence's start.
    int64_t OffsetOf(int64_t line, int64_t column, bool utf8) const;

private:
    struct Mark {
        int64_t at;     // the first sequence start at or after a block's first byte
        int64_t units;  // UTF-16 units from its line's start to there
    };
    void MarkBlocks() const;
    int64_t LineEnd(int64_t line) const;

    const std::string& text_;
    std::vector<int64_t> starts_;
    // One mark per block of kBlock bytes, made at the first request for UTF-16 columns: a
    // column is then counted over at most a block and a sequence.
    mutable std::vector<Mark> marks_;
};

// The UTF-8 sequence that starts with byte b: its length in bytes and its UTF-16 units (a byte
// that starts no sequence counts as one unit and one byte).
inline void Utf8Sequence(unsigned char b, int* bytes, int* units) {
    *units = 1;
    *bytes = b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
    if (*bytes == 4) *units = 2;
}

}  // namespace kzd
