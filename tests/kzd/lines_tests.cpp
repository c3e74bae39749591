// The line index answers what a scan of the text from its start answers, for every offset
// and position of texts made of the bytes that matter: every kind of line end, sequences of
// every length (cut ones, ones that cross a line end or a block of the index), bytes that
// start no sequence.
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <string>

#include "lines.h"

namespace kzdtest {
namespace {

bool EndsLine(const std::string& t, size_t i) {
    return t[i] == '\n' || (t[i] == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n'));
}

// The plain scans: line, and column in UTF-16 units, of an offset.
void Scan(const std::string& t, int64_t offset, int64_t* line, int64_t* units) {
    const size_t end = static_cast<size_t>(std::min<int64_t>(offset, static_cast<int64_t>(t.size())));
    size_t start = 0;
    *line = 0;
    for (size_t i = 0; i < end; ++i) {
        if (EndsLine(t, i)) {
            ++*line;
            start = i + 1;
        }
    }
    *units = 0;
    for (size_t i = start; i < end;) {
        int bytes, u;
        kzd::Utf8Sequence(static_cast<unsigned char>(t[i]), &bytes, &u);
        if (i + static_cast<size_t>(bytes) > end) break;
        *units += u;
        i += static_cast<size_t>(bytes);
    }
}

// The offset of (line, column) by scanning, as the index defines it.
int64_t ScanOffset(const std::string& t, int64_t line, int64_t column, bool utf8) {
    size_t i = 0;
    for (int64_t l = 0; l < line && i < t.size(); ++i) {
        if (EndsLine(t, i)) ++l;
    }
    if (i >= t.size()) return static_cast<int64_t>(t.size());
    size_t end = i;
    while (end < t.size() && !EndsLine(t, end)) ++end;
    int64_t counted = 0;
    while (i < end && t[i] != '\r' && counted < column) {
        int bytes, units;
        kzd::Utf8Sequence(static_cast<unsigned char>(t[i]), &bytes, &units);
        if (utf8) bytes = units = 1;
        if (!utf8 && counted + units > column) break;
        counted += units;
        i += static_cast<size_t>(bytes);
    }
    return static_cast<int64_t>(std::min(i, end));
}

void Compare(const std::string& t) {
    const kzd::LineIndex index(t);
    int64_t lines = 0, units = 0;
    for (int64_t offset = -1; offset <= static_cast<int64_t>(t.size()) + 1; ++offset) {
        Scan(t, std::max<int64_t>(offset, 0), &lines, &units);
        const int64_t clamped = std::max<int64_t>(0, std::min<int64_t>(offset, static_cast<int64_t>(t.size())));
        ASSERT_EQ(index.Line(clamped), lines) << offset;
        ASSERT_EQ(index.Utf16Column(offset), units) << offset;
    }
    for (int64_t line = 0; line <= lines + 1; ++line) {
        for (int64_t column = 0; column < 140; column += 3) {
            for (bool utf8 : {false, true})
                ASSERT_EQ(index.OffsetOf(line, column, utf8), ScanOffset(t, line, column, utf8)) << line << ":" << column;
        }
    }
}

TEST(LineIndexTest, AgreesWithAScanFromTheStart) {
    const char* fixed[] = {
        "", "\n", "\r", "\r\n", "a\r\rb\r\n\nc", "\xc3\xa9\xf0\x9f\x98\x80x\n\xe2\x82\xac",
        "\xe0\n\xf0\n", "\xff\x80\xc2", "x\xf0\x9f",
    };
    for (const char* t : fixed) {
        SCOPED_TRACE(t);
        Compare(t);
    }
    // Long lines of mixed sequences, so that marks fall inside sequences and at line starts.
    const std::string pieces[] = {"a", "\n", "\r", "\r\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xe0", "\xff", "\x80"};
    std::mt19937 random(27);
    for (int round = 0; round < 200; ++round) {
        std::string t;
        const int length = static_cast<int>(random() % 400);
        const bool longLines = round % 2 == 0;
        while (static_cast<int>(t.size()) < length) {
            size_t k = random() % 10;
            if (longLines && (k >= 1 && k <= 3) && random() % 8) k = 0;
            t += pieces[k];
        }
        SCOPED_TRACE(round);
        Compare(t);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kzdtest
