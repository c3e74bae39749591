// Keyed reading: lookups in sorted key tables, rectangles and points built from integer
// entries, and skipping whole entries however deeply they nest.
#include "reader/reader_fixture.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using kztest::ReaderTest;

class ReaderKeys : public ReaderTest {};

// In ascending order of unsigned bytes, as the halving search needs.
const KeyTableRow kElementKeys[12] = {
    {"abbr", 1}, {"bind", 2}, {"chst", 3}, {"enab", 4},  {"halg", 5},  {"lnbk", 6},
    {"maxr", 7}, {"name", 8}, {"orig", 9}, {"size", 10}, {"unic", 11}, {"visi", 12},
};

TEST_F(ReaderKeys, LookupFindsEveryRowAndConsumesTagAndBrace) {
    for (const KeyTableRow& row : kElementKeys) {
        Handle* r = OpenOn(std::string(row.key) + "{1}");
        EXPECT_EQ(SendP(r, READ_LOOKUP, 12, kElementKeys), row.value) << row.key;
        EXPECT_EQ(Buffered(r), "1}") << row.key;
    }
}

// The indexed lookup of a table of four-character keys answers and consumes as READ_LOOKUP
// does with the table itself: every key, and tags that are near misses of the keys.
constexpr KeyTableRow kFourKeys[] = {
    {"abbr", 1}, {"bind", 2}, {"chst", 3}, {"enab", 4}, {"name", 8}, {"orig", 9},
    {"size", 10}, {"visi", 12}, {"zzz\xe9", 13}, {"\xe9zzz", 0},
};
constexpr KeyIndex4 kFourIndex = MakeKeyIndex4(kFourKeys);
static_assert(kFourIndex.multiplier != 0, "separated");
constexpr KeyTableRow kMixedKeys[] = {{"abc", 1}, {"abcd", 2}};
static_assert(MakeKeyIndex4(kMixedKeys).multiplier == 0, "only four-character keys are indexed");

TEST_F(ReaderKeys, IndexedLookupAnswersAsTheTableDoes) {
    std::vector<std::string> texts;
    for (const KeyTableRow& row : kFourKeys) texts.push_back(std::string(row.key) + "{1}");
    for (const char* t : {"nam{1}", "namex{1}", "Name{1}", "nbme{1}", "{1}", "}", "abbr",
                          "abbr}", "\\abb{1}", "ab\\r{1}", "a\\{b{1}", "zzz\xe8{1}", "lnbk{1}",
                          "halg{1}", "abbrabbrabbr{1}", "ab{cd{1}"}) {
        texts.push_back(t);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Handle* plain = OpenOn(text);
        Handle* indexed = OpenOn(text);
        const KZWord expected = SendP(plain, READ_LOOKUP, 10, kFourKeys);
        EXPECT_EQ(ReadLookupIndexed(State(indexed), kFourIndex), static_cast<int32_t>(expected));
        EXPECT_EQ(Buffered(indexed), Buffered(plain));
    }
    // A table the index could not separate is looked up as it is.
    Handle* r = OpenOn("abcd{1}");
    EXPECT_EQ(ReadLookupIndexed(State(r), MakeKeyIndex4(kMixedKeys)), 2);
    EXPECT_EQ(Buffered(r), "1}");
}

// Across the window's end the indexed lookup compacts and refills the window as READ_LOOKUP.
TEST_F(ReaderKeys, IndexedLookupFillsTheWindowAsTheTableDoes) {
    for (int32_t left = 0; left <= 14; ++left) {
        SCOPED_TRACE(left);
        const std::string filler(static_cast<size_t>(kReaderWindow - left), 'a');
        const std::string text = filler + "size{1}" + std::string(2000, 'b');
        Handle* plain = OpenOn(text);
        Handle* indexed = OpenOn(text);
        ASSERT_EQ(Send(plain, READ_SKIP, static_cast<KZWord>(filler.size()), 0), 1);
        ASSERT_EQ(Send(indexed, READ_SKIP, static_cast<KZWord>(filler.size()), 0), 1);
        EXPECT_EQ(ReadLookupIndexed(State(indexed), kFourIndex),
                  static_cast<int32_t>(SendP(plain, READ_LOOKUP, 10, kFourKeys)));
        const ReaderState* a = State(plain);
        const ReaderState* b = State(indexed);
        EXPECT_EQ(memcmp(a, b, offsetof(ReaderState, file)), 0) << "window, filter state, totalRead";
    }
}

TEST_F(ReaderKeys, LookupMissesConsumeNothing) {
    const char* misses[] = {
        "nam{1}",            // a prefix of a key
        "namex{1}",          // a key is a prefix of the tag
        "Name{1}",           // letter case counts
        "aaaa{1}",           // before the first row
        "zzzz{1}",           // after the last
        "name",              // no brace
        "abcdefghijkl{1}",   // 12 characters: never a key
    };
    for (const char* text : misses) {
        Handle* r = OpenOn(text);
        EXPECT_EQ(SendP(r, READ_LOOKUP, 12, kElementKeys), 0) << text;
        EXPECT_EQ(SendP(r, READ_LOOKUP_ROW, 12, kElementKeys), 0) << text;
        EXPECT_EQ(Buffered(r), text) << text;
    }
}

TEST_F(ReaderKeys, LookupOfALongTagThenSkipsTheEntryWhole) {
    Handle* r = OpenOn("averyverylongkey{ a{1} b{ c{2} } }name{x}");
    EXPECT_EQ(SendP(r, READ_LOOKUP, 12, kElementKeys), 0);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);
    EXPECT_EQ(SendP(r, READ_LOOKUP, 12, kElementKeys), 8);
    EXPECT_EQ(Buffered(r), "x}");
}

TEST_F(ReaderKeys, LookupMatchesElevenCharactersAndComparesUnsignedBytes) {
    // 0xE9 sorts after 'z' only as an unsigned byte.
    const KeyTableRow table[3] = {{"abcdefghijk", 1}, {"z", 2}, {"\xe9t\xe9", 3}};
    const char* texts[] = {"abcdefghijk{", "z{", "\xe9t\xe9{"};
    for (int i = 0; i < 3; ++i) {
        Handle* r = OpenOn(texts[i]);
        EXPECT_EQ(SendP(r, READ_LOOKUP, 3, table), i + 1) << i;
        EXPECT_EQ(Buffered(r), "") << i;
    }
}

TEST_F(ReaderKeys, LookupComparesAsAStringComparisonOfTheTag) {
    // Keys of every length up to 11, each with its neighbours one character shorter and
    // longer; keys whose bytes after the terminator are not zero; a key of 12 characters
    // without a terminator, which no tag can equal. Sorted as a string comparison sorts them.
    KeyTableRow table[16] = {};
    const char* keys[] = {"a", "ab", "abc", "abcd", "abcde", "abcdef", "abcdefg", "abcdefgh",
                          "abcdefghi", "abcdefghij", "abcdefghijk"};
    int rows = 0;
    for (const char* k : keys) {
        strncpy(table[rows].key, k, sizeof table[rows].key);
        table[rows].value = rows + 1;
        ++rows;
    }
    memcpy(table[rows].key, "abcdefghijkl", 12);  // no terminator
    table[rows].value = rows + 1;
    ++rows;
    memcpy(table[rows].key, "b\0zzzzzzzzz", 12);  // after its terminator, not padding
    table[rows].value = rows + 1;
    ++rows;
    memcpy(table[rows].key, "bcdefgh\0zzz", 12);
    table[rows].value = rows + 1;
    ++rows;
    memcpy(table[rows].key, "bcdefghi\0zz", 12);
    table[rows].value = rows + 1;
    ++rows;
    const struct {
        const char* text;
        KZWord value;
    } cases[] = {
        {"a{", 1}, {"ab{", 2}, {"abc{", 3}, {"abcd{", 4}, {"abcde{", 5}, {"abcdef{", 6},
        {"abcdefg{", 7}, {"abcdefgh{", 8}, {"abcdefghi{", 9}, {"abcdefghij{", 10},
        {"abcdefghijk{", 11}, {"b{", 13}, {"bcdefgh{", 14}, {"bcdefghi{", 15},
        {"{", 0}, {"aa{", 0}, {"abcdefgg{", 0}, {"abcdefghii{", 0}, {"abcdefghijj{", 0},
        {"bz{", 0}, {"bcdefghz{", 0}, {"bcdefghiz{", 0}, {"abd{", 0}, {"abcdefgi{", 0},
    };
    for (const auto& c : cases) {
        Handle* r = OpenOn(c.text);
        EXPECT_EQ(SendP(r, READ_LOOKUP, rows, table), c.value) << c.text;
        EXPECT_EQ(Buffered(r), c.value ? "" : c.text) << c.text;
    }
}

TEST_F(ReaderKeys, LookupRowAnswersTheRowsAddress) {
    Handle* r = OpenOn("orig{}size{}");
    EXPECT_EQ(SendP(r, READ_LOOKUP_ROW, 12, kElementKeys), reinterpret_cast<KZWord>(&kElementKeys[8]));
    EXPECT_EQ(Buffered(r), "}size{}");
    ASSERT_EQ(Send(r, READ_SKIP, 1, 0), 1);
    // Only the rows given are searched.
    EXPECT_EQ(SendP(r, READ_LOOKUP_ROW, 9, kElementKeys), 0);
    EXPECT_EQ(SendP(r, READ_LOOKUP_ROW, 10, kElementKeys), reinterpret_cast<KZWord>(&kElementKeys[9]));
}

TEST_F(ReaderKeys, LookupRejectsABadTable) {
    Handle* r = OpenOn("name{}");
    EXPECT_EQ(Send(r, READ_LOOKUP, 12, 0), 0);
    EXPECT_EQ(SendP(r, READ_LOOKUP, 0, kElementKeys), 0);
    EXPECT_EQ(SendP(r, READ_LOOKUP, -2, kElementKeys), 0);
    EXPECT_EQ(Send(r, READ_LOOKUP_ROW, 12, 0), 0);
    EXPECT_EQ(Buffered(r), "name{}");
}

TEST_F(ReaderKeys, LookupOfARowWhoseValueIsZeroMatchesNothing) {
    // 0 is the answer for "no row": such a row cannot be told apart, so nothing is consumed
    // and the caller's skip finds the entry. Its address is still a match.
    const KeyTableRow table[2] = {{"a", 0}, {"b", 2}};
    Handle* r = OpenOn("a{}");
    EXPECT_EQ(SendP(r, READ_LOOKUP, 2, table), 0);
    EXPECT_EQ(Buffered(r), "a{}");
    EXPECT_EQ(SendP(r, READ_LOOKUP_ROW, 2, table), reinterpret_cast<KZWord>(&table[0]));
    EXPECT_EQ(Buffered(r), "}");
}

struct RectCase {
    const char* text;
    KZWord result;
    KZRect value;
    const char* rest;
};

TEST_F(ReaderKeys, RectangleReading) {
    const RectCase cases[] = {
        {"left{1}righ{3}}x", 1, {1, 0, 3, 0}, "x"},
        {"}x", 1, {0, 0, 0, 0}, "x"},
        {"top{5}bott{-7}left{1}righ{3}}", 1, {1, 5, 3, -7}, ""},
        {"left{1}left{2}}", 1, {2, 0, 0, 0}, ""},        // the later entry wins
        {"wide{1}}", 0, {0, 0, 0, 0}, "wide{1}}"},
        {"left{1}top{x}}", 0, {1, 0, 0, 0}, "x}}"},  // what was read stays read
        {"left{1}", 0, {1, 0, 0, 0}, ""},                // the data ends in the block
        {"left{{1}}}", 0, {0, 0, 0, 0}, "{1}}}"},        // a block is not an integer
    };
    for (const RectCase& c : cases) {
        Handle* r = OpenOn(c.text);
        KZRect rect = {11, 22, 33, 44};
        EXPECT_EQ(SendP(r, READ_RECT, 0, &rect), c.result) << c.text;
        EXPECT_EQ(rect.left, c.value.left) << c.text;
        EXPECT_EQ(rect.top, c.value.top) << c.text;
        EXPECT_EQ(rect.right, c.value.right) << c.text;
        EXPECT_EQ(rect.bottom, c.value.bottom) << c.text;
        EXPECT_EQ(Buffered(r), c.rest) << c.text;
    }
}

TEST_F(ReaderKeys, PointReadingKeepsFieldsWithoutAnEntry) {
    struct {
        const char* text;
        KZWord result;
        KZPoint value;
    } cases[] = {
        {"y{9}}", 1, {-4, 9}},
        {"x{1}}", 1, {1, -5}},
        {"y{2}x{3}}", 1, {3, 2}},
        {"}", 1, {-4, -5}},
        {"left{1}}", 0, {-4, -5}},
        {"x{7}z{1}}", 0, {7, -5}},
    };
    for (const auto& c : cases) {
        Handle* r = OpenOn(c.text);
        KZPoint p = {-4, -5};
        EXPECT_EQ(SendP(r, READ_POINT, 0, &p), c.result) << c.text;
        EXPECT_EQ(p.x, c.value.x) << c.text;
        EXPECT_EQ(p.y, c.value.y) << c.text;
    }
}

// A point block reads alike wherever it lies: at the start of a window with more text after
// it, followed by little or nothing, or across the window's end, where its look-aheads
// compact and refill the window.
TEST_F(ReaderKeys, PointReadingIsTheSameWhereverTheBlockLies) {
    struct {
        const char* text;
        KZWord result;
        KZPoint value;
        const char* rest;
    } cases[] = {
        {"x{10}y{20}}", 1, {10, 20}, ""},
        {"y{-7}}", 1, {-4, -7}, ""},
        {"x{-0}y{0}}", 1, {0, 0}, ""},
        {"x{999999999}y{-999999999}}", 1, {999999999, -999999999}, ""},
        {"x{2147483647}y{-2147483648}}", 1, {2147483647, -2147483647 - 1}, ""},
        {"x{99999999999}y{-99999999999}}", 1, {2147483647, -2147483647 - 1}, ""},  // the nearest value
        {"x{0000000001}}", 1, {1, -5}, ""},
        {"x{}y{-}}", 1, {0, 0}, ""},
        {"x{1}x{2}x{3}x{4}x{5}}", 1, {5, -5}, ""},
        {"x{1}y{2}x{3}y{4}}", 1, {3, 4}, ""},
        {"}", 1, {-4, -5}, ""},
        {"x{7}z{1}}", 0, {7, -5}, "z{1}}"},
        {"x{1}y{+2}}", 0, {1, -5}, "+2}}"},
        {"x{1}y{2-}}", 0, {1, -5}, "2-}}"},
        {"x{1}y{{2}}}", 0, {1, -5}, "{2}}}"},
        {"xx{1}}", 0, {-4, -5}, "xx{1}}"},
        {"\\x{1}}", 0, {-4, -5}, "\\x{1}}"},
        {"x{1}y{2}", 0, {1, 2}, "tail"},  // the block goes on into what follows
    };
    const std::string tail = "tail";
    for (const auto& c : cases) {
        for (const size_t pad : {size_t{0}, size_t{27}, size_t{28}, size_t{60}}) {
            for (const bool atWindowEnd : {false, true}) {
                SCOPED_TRACE(std::string(c.text) + " pad " + std::to_string(pad) + (atWindowEnd ? " at the window's end" : ""));
                // The filler is consumed first, leaving 10 bytes of the window.
                const std::string filler(atWindowEnd ? kReaderWindow - 10 : 0, 'a');
                const std::string after = tail + std::string(pad, 'a');
                Handle* r = OpenOn(filler + c.text + after);
                ASSERT_EQ(Send(r, READ_SKIP, static_cast<KZWord>(filler.size()), 0), 1);
                KZPoint p = {-4, -5};
                EXPECT_EQ(SendP(r, READ_POINT, 0, &p), c.result);
                EXPECT_EQ(p.x, c.value.x);
                EXPECT_EQ(p.y, c.value.y);
                const std::string rest = c.rest == tail ? after : c.rest + after;
                EXPECT_EQ(Drain(r), rest);
            }
        }
    }
}

TEST_F(ReaderKeys, RectangleAndPointRejectANullRecord) {
    Handle* r = OpenOn("}");
    EXPECT_EQ(Send(r, READ_RECT, 0, 0), 0);
    EXPECT_EQ(Send(r, READ_POINT, 0, 0), 0);
    EXPECT_EQ(Buffered(r), "}");
}

struct SkipCase {
    const char* name;
    const char* text;
    KZWord result;
    const char* rest;
};

TEST_F(ReaderKeys, SkipBlockFollowsNesting) {
    const SkipCase cases[] = {
        {"nested entry", "abc{d{e{}}f{}}g{}", 1, "g{}"},
        {"escaped closing brace", "a{b\\}c}d", 1, "d"},
        {"escaped opening brace", "a{b\\{c}d", 1, "d"},
        {"even backslash run", "a{b\\\\}c", 1, "c"},
        {"empty value", "{}x", 1, "x"},
        {"closing braces before the entry count against it", "}{{x}z", 1, "z"},
        {"data ends inside the entry", "a{b{c}", 0, ""},
        {"no entry at all", "abc", 0, ""},
    };
    for (const SkipCase& c : cases) {
        Handle* r = OpenOn(c.text);
        EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), c.result) << c.name;
        EXPECT_EQ(Buffered(r), c.rest) << c.name;
    }
}

TEST_F(ReaderKeys, SkipBlockAcrossManyWindows) {
    // A deep, long entry spanning several windows and read-ahead blocks, then a tag.
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "k" + std::to_string(i) + "{ v\\} {" + std::to_string(i) + "} }";
    std::string text = "big{" + body + "}next{1}";
    Handle* r = OpenOn(text);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 5, &ok), "next");
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 1);
    EXPECT_EQ(v, 1);
}

}  // namespace
