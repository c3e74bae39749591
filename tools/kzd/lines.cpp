#include "lines.h"

#include <algorithm>

namespace kzd {
namespace {

constexpr int64_t kBlock = 64;

bool EndsLine(const std::string& text, size_t i) {
    return text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
}

}  // namespace

LineIndex::LineIndex(const std::string& text) : text_(text) {
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        if (EndsLine(text, i)) starts_.push_back(static_cast<int64_t>(i) + 1);
    }
}

int64_t LineIndex::Line(int64_t offset) const {
    return static_cast<int64_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                starts_.begin()) -
           1;
}

int64_t LineIndex::LineStart(int64_t line) const {
    if (line < 0) return 0;
    return line < Lines() ? starts_[static_cast<size_t>(line)] : static_cast<int64_t>(text_.size());
}

// Where a line's terminator stands (the text's end for the last line).
int64_t LineIndex::LineEnd(int64_t line) const {
    return line + 1 < Lines() ? starts_[static_cast<size_t>(line + 1)] - 1
                              : static_cast<int64_t>(text_.size());
}

void LineIndex::MarkBlocks() const {
    const int64_t size = static_cast<int64_t>(text_.size());
    marks_.assign(static_cast<size_t>(size / kBlock + 1), Mark{0, 0});
    // Every line is stepped through from its start, sequence by sequence, as a column is
    // counted; the first sequence start in each block is marked with the count so far.
    int64_t next = 0;  // the next block to mark
    for (int64_t line = 0; line < Lines(); ++line) {
        const int64_t start = starts_[static_cast<size_t>(line)], end = LineEnd(line);
        int64_t units = 0;
        for (int64_t i = start; i <= end && i < size;) {
            while (next * kBlock <= i && next < static_cast<int64_t>(marks_.size()))
                marks_[static_cast<size_t>(next++)] = Mark{i, units};
            if (i == end) break;
            int bytes, u;
            Utf8Sequence(static_cast<unsigned char>(text_[static_cast<size_t>(i)]), &bytes, &u);
            units += u;
            i += bytes;
        }
    }
}

int64_t LineIndex::Utf16Column(int64_t offset) const {
    const int64_t size = static_cast<int64_t>(text_.size());
    offset = std::max<int64_t>(0, std::min(offset, size));
    if (marks_.empty()) MarkBlocks();
    const int64_t start = LineStart(Line(offset));
    int64_t at = start, units = 0;
    // The mark of offset's block, or of the one before when a sequence begun there covers
    // offset; either only when it lies in offset's line.
    for (int64_t block = offset / kBlock; block >= 0 && block >= offset / kBlock - 1; --block) {
        const Mark& m = marks_[static_cast<size_t>(block)];
        if (block * kBlock >= start && m.at <= offset && m.at >= start) {
            at = m.at;
            units = m.units;
            break;
        }
    }
    while (at < offset) {
        int bytes, u;
        Utf8Sequence(static_cast<unsigned char>(text_[static_cast<size_t>(at)]), &bytes, &u);
        if (at + bytes > offset) break;
        units += u;
        at += bytes;
    }
    return units;
}

int64_t LineIndex::OffsetOf(int64_t line, int64_t column, bool utf8) const {
    const int64_t size = static_cast<int64_t>(text_.size());
    if (line >= Lines()) return size;
    int64_t i = LineStart(line);
    const int64_t end = LineEnd(line);
    int64_t counted = 0;
    // A line's end is its terminator; a carriage return before a line feed belongs to it too.
    while (i < end && text_[static_cast<size_t>(i)] != '\r' && counted < column) {
        int bytes, units;
        Utf8Sequence(static_cast<unsigned char>(text_[static_cast<size_t>(i)]), &bytes, &units);
        if (utf8) bytes = units = 1;
        if (!utf8 && counted + units > column) break;
        counted += units;
        i += bytes;
    }
    // A sequence cut by the line's end ends there.
    return std::min(i, end);
}

}  // namespace kzd
