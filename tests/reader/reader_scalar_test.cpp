// The reader's scalar tokens: tags, strings, integers, block ends, peeking and skipping
// bytes. Every failing read must leave the token stream exactly as it was.
#include "reader/reader_fixture.h"

#include <string.h>

namespace {

using kztest::ReaderTest;

// Drives a reader over short in-memory texts and checks three things about a read: the number it
// answers, what it puts in the destination, and which text is left unread. Tests with many inputs
// keep them in tables of cases, and each case opens a fresh reader, so no cursor position carries
// over. Other tests send several reads to one reader on purpose, and there the order matters
// because each successful read moves the cursor for the next. Buffered shows the unread text
// without consuming it, so it can be checked between reads.
class ReaderScalar : public ReaderTest {};

// The blanks in the text never reach the tokens: the reader sees cata{elem{}}. Each tag read also
// consumes its opening brace, which leaves }} for the end checks. A successful end check consumes
// one brace, so two succeed and the third finds nothing.
TEST_F(ReaderScalar, TagsAndBlockEndsOfANestedFile) {
    Handle* r = OpenOn("cata { elem { } }");
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 1024, &ok), "cata");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Tag(r, 5, &ok), "elem");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);  // exhausted
    EXPECT_EQ(Tag(r, 5, &ok), "");
    EXPECT_EQ(ok, 0);
}

// size is the capacity passed with the read and includes the terminator. For a failing case tag is
// empty and rest repeats the whole text.
struct TagCase {
    const char* text;
    int32_t size;
    KZWord result;
    const char* tag;   // when read
    const char* rest;  // the stream afterwards
};

TEST_F(ReaderScalar, TagReading) {
    // The brace must lie within the first size bytes, since its place is needed for the
    // terminator. In abcde{x} it is at index 5, so size 5 fails and size 6 succeeds. A brace after
    // an odd run of backslashes is part of the tag: three backslashes escape it, two do not.
    // Backslashes are kept in the tag, unlike in string values.
    const TagCase cases[] = {
        {"abcd{x}", 5, 1, "abcd", "x}"},
        {"abcde{x}", 5, 0, "", "abcde{x}"},      // S - 1 characters at most
        {"abcde{x}", 6, 1, "abcde", "x}"},
        {"{x}", 5, 1, "", "x}"},                  // an empty tag
        {"a\\{b{x}", 8, 1, "a\\{b", "x}"},        // an escaped brace belongs to the tag
        {"a\\\\{x}", 8, 1, "a\\\\", "x}"},        // an even run escapes nothing
        {"a\\\\\\{b{x}", 12, 1, "a\\\\\\{b", "x}"},
        {"a}b{x}", 8, 1, "a}b", "x}"},
        {"abc", 8, 0, "", "abc"},                 // no brace at all
        {"ab", 1, 0, "", "ab"},
        {"abcdefghijklmnopqrstuvwxyz{x}", 64, 1, "abcdefghijklmnopqrstuvwxyz", "x}"},
        {"abcdefghijklmnopq\\{rs{x}", 64, 1, "abcdefghijklmnopq\\{rs", "x}"},
        {"abcdefghijklmn\\\\{x}", 64, 1, "abcdefghijklmn\\\\", "x}"},  // brace at 16, after an even run
        {"abcdefghijklmnop", 64, 0, "", "abcdefghijklmnop"},
    };
    for (const TagCase& c : cases) {
        Handle* r = OpenOn(c.text);
        KZWord ok = 0;
        EXPECT_EQ(Tag(r, c.size, &ok), c.tag) << c.text;
        EXPECT_EQ(ok, c.result) << c.text;
        EXPECT_EQ(Buffered(r), c.rest) << c.text;
    }
}

// All 6 bytes asked for are copied, then the brace at index 2 becomes the terminator, so cd} stays
// behind it. Byte 6 must keep its # because it lies past the given size. The explicit length 7
// makes the comparison go on past the embedded zero.
TEST_F(ReaderScalar, TagStoresTheLookAheadAndTerminatesInPlaceOfTheBrace) {
    Handle* r = OpenOn("ab{cd}");
    char buf[8];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(SendP(r, READ_TAG, 6, buf), 1);
    EXPECT_EQ(std::string(buf, 7), std::string("ab\0cd}#", 7));
}

TEST_F(ReaderScalar, TagRejectsABadBuffer) {
    Handle* r = OpenOn("ab{}");
    char buf[4];
    EXPECT_EQ(Send(r, READ_TAG, 4, 0), 0);
    EXPECT_EQ(SendP(r, READ_TAG, 0, buf), 0);
    EXPECT_EQ(SendP(r, READ_TAG, -3, buf), 0);
    EXPECT_EQ(Buffered(r), "ab{}");
}

// size counts the terminator. value is compared only when result is 1.
struct StringCase {
    const char* name;
    std::string text;  // the filtered text (the file holds nothing the filter changes)
    int32_t size;
    KZWord result;
    std::string value;
    std::string rest;
};

TEST_F(ReaderScalar, StringReading) {
    // An escaped brace, backslash or quote becomes one character, while any other pair keeps both.
    // That decides what fits: a\n stores three characters and a terminator, so capacity 3 fails
    // and 4 succeeds.
    const StringCase cases[] = {
        {"plain", "abc}x", 64, 1, "abc", "x"},
        {"escaped brace", "a\\}b}x", 64, 1, "a}b", "x"},
        {"escaped backslash", "a\\\\b}x", 64, 1, "a\\b", "x"},
        {"other escapes stay two characters", "a\\nb}x", 64, 1, "a\\nb", "x"},
        {"escaped apostrophe", "a\\'b}", 64, 1, "a'b", ""},
        {"escaped double quote", "a\\\"b}", 64, 1, "a\"b", ""},
        {"empty value", "}x", 64, 1, "", "x"},
        {"opening brace is text", "a{b}x", 64, 1, "a{b", "x"},
        {"text and terminator fill the destination", "abc}", 4, 1, "abc", ""},
        {"terminator does not fit", "abc}x", 3, 0, "", "abc}x"},
        {"escape pair does not fit", "a\\n}", 3, 0, "", "a\\n}"},
        {"escape pair fits", "a\\n}", 4, 1, "a\\n", ""},
        {"empty value needs its terminator", "}", 1, 1, "", ""},
        {"no closing brace", "abc", 64, 0, "", "abc"},
        {"escape at the end of data", "ab\\", 64, 0, "", "ab\\"},
    };
    for (const StringCase& c : cases) {
        Handle* r = OpenOn(c.text);
        // The destination has exactly the claimed size and holds no zero byte beforehand, so a
        // zero found in it later was stored by the read.
        std::vector<char> dst(static_cast<size_t>(c.size), '#');
        EXPECT_EQ(SendP(r, READ_STRING, c.size, dst.data()), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(std::string(dst.data()), c.value) << c.name;
        }
        // A failed read leaves a terminated partial copy within the destination.
        EXPECT_NE(memchr(dst.data(), 0, dst.size()), nullptr) << c.name;
        EXPECT_EQ(Buffered(r), c.rest) << c.name;
    }
}

TEST_F(ReaderScalar, StringEndedByAQuoteMustCloseItsBlockNext) {
    // Only a read that starts inside an escape pair meets a bare quote: skip the backslash.
    Handle* r = OpenOn("\\'}x");
    // The escaped quote stays in the text, and skipping its backslash puts the cursor on the quote
    // itself. The quote ends the value at once, so the brace must follow directly; in the second
    // text an a follows and the read fails with the quote still unread.
    ASSERT_EQ(Send(r, READ_SKIP, 1, 0), 1);
    char dst[8];
    EXPECT_EQ(SendP(r, READ_STRING, 8, dst), 1);
    EXPECT_STREQ(dst, "");
    EXPECT_EQ(Buffered(r), "x");

    Handle* bad = OpenOn("\\'a}");
    ASSERT_EQ(Send(bad, READ_SKIP, 1, 0), 1);
    EXPECT_EQ(SendP(bad, READ_STRING, 8, dst), 0);
    EXPECT_EQ(Buffered(bad), "'a}");
}

// The destination of 2048 has ample room, so only the look-ahead limits the length. The second
// string has 1023 characters, which with its brace makes 1024 bytes, and it fails.
TEST_F(ReaderScalar, StringOfTheLongestLengthThatFitsTheLookAhead) {
    const std::string longest(1022, 's');  // with its brace: 1023 bytes
    Handle* r = OpenOn(longest + "}" + longest + "s}");
    std::vector<char> dst(2048);
    EXPECT_EQ(SendP(r, READ_STRING, 2048, dst.data()), 1);
    EXPECT_EQ(std::string(dst.data()), longest);
    EXPECT_EQ(SendP(r, READ_STRING, 2048, dst.data()), 0);  // one byte too long
    EXPECT_EQ(Buffered(r).substr(0, 1023), longest + "s");
}

TEST_F(ReaderScalar, StringRejectsABadDestination) {
    Handle* r = OpenOn("abc}");
    char dst[4];
    EXPECT_EQ(Send(r, READ_STRING, 4, 0), 0);
    EXPECT_EQ(SendP(r, READ_STRING, 0, dst), 0);
    EXPECT_EQ(SendP(r, READ_STRING, -1, dst), 0);
    EXPECT_EQ(Buffered(r), "abc}");
}

// value is ignored when result is 0, because a failed read must not store anything.
struct IntCase {
    std::string text;
    KZWord result;
    int32_t value;
    std::string rest;
};

TEST_F(ReaderScalar, IntegerReading) {
    // The closing brace must be among the first 32 bytes. With 29 zeros and 42 it is the 32nd byte
    // and the read succeeds; with 30 zeros it is the 33rd and the read fails, though the number
    // itself is small.
    const IntCase cases[] = {
        {"42}x", 1, 42, "x"},
        {"-7}", 1, -7, ""},
        {"}x", 1, 0, "x"},
        {"-}x", 1, 0, "x"},
        {"-0}", 1, 0, ""},
        {"007}", 1, 7, ""},
        {"2147483647}", 1, 2147483647, ""},
        {"-2147483648}", 1, INT32_MIN, ""},
        // Outside the 32-bit range: the nearest value inside it.
        {"2147483648}", 1, INT32_MAX, ""},
        {"-2147483649}", 1, INT32_MIN, ""},
        {std::string(31, '9') + "}", 1, INT32_MAX, ""},  // 32 bytes in all
        {std::string(29, '0') + "42}", 1, 42, ""},               // 32 bytes in all
        {std::string(30, '0') + "42}", 0, 0, std::string(30, '0') + "42}"},  // brace too far
        {"4-2}", 0, 0, "4-2}"},
        {"--1}", 0, 0, "--1}"},
        {"+5}", 0, 0, "+5}"},
        {"1a}", 0, 0, "1a}"},
        {"0x1F}", 0, 0, "0x1F}"},
        {"12", 0, 0, "12"},
        {"1{2}", 0, 0, "1{2}"},
    };
    for (const IntCase& c : cases) {
        Handle* r = OpenOn(c.text);
        // 12345 is the value of no case, so finding it afterwards shows that a failed read left
        // the destination alone.
        int32_t v = 12345;
        EXPECT_EQ(SendP(r, READ_INT, 0, &v), c.result) << c.text;
        EXPECT_EQ(v, c.result ? c.value : 12345) << c.text;
        EXPECT_EQ(Buffered(r), c.rest) << c.text;
    }
}

// The quotes are dropped but protect the space between them, so the reader meets a space where a
// digit or sign must stand.
TEST_F(ReaderScalar, QuotedSpacesAreNotPartOfAnInteger) {
    Handle* r = OpenOn("' 4'}");
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 0);
    EXPECT_EQ(Buffered(r), " 4}");
    EXPECT_EQ(Send(r, READ_INT, 0, 0), 0);  // null destination
}

TEST_F(ReaderScalar, AtEndLooksAtTheCursorOnly) {
    Handle* r = OpenOn("\\}}a");
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);  // a backslash is not a brace
    ASSERT_EQ(Send(r, READ_SKIP, 1, 0), 1);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 1);  // nor does it protect the brace after it
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);
    EXPECT_EQ(Buffered(r), "a");
}

TEST_F(ReaderScalar, PeekCopiesWithoutConsumingOrTerminating) {
    Handle* r = OpenOn("abcdef");
    char buf[8];
    memset(buf, '#', sizeof buf);
    // The answer is the number of bytes copied. The fourth byte keeps its #, so callers must use
    // that count and not rely on a terminator.
    EXPECT_EQ(SendP(r, READ_PEEK, 3, buf), 3);
    EXPECT_EQ(std::string(buf, 4), "abc#");
    EXPECT_EQ(SendP(r, READ_PEEK, 8, buf), 6);  // only what there is
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(SendP(r, READ_PEEK, 0, buf), 0);
    EXPECT_EQ(SendP(r, READ_PEEK, -1, buf), 0);
    EXPECT_EQ(Send(r, READ_PEEK, 4, 0), 0);
    EXPECT_EQ(Buffered(r), "abcdef");
}

// A skip is all or nothing: asking for 7 of 6 bytes moves nothing, and a skip of zero succeeds.
TEST_F(ReaderScalar, SkipConsumesOnlyBufferedBytes) {
    Handle* r = OpenOn("abcdef");
    EXPECT_EQ(Send(r, READ_SKIP, 7, 0), 0);
    EXPECT_EQ(Send(r, READ_SKIP, -1, 0), 0);
    EXPECT_EQ(Buffered(r), "abcdef");
    EXPECT_EQ(Send(r, READ_SKIP, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_SKIP, 2, 0), 1);
    EXPECT_EQ(Buffered(r), "cdef");
    EXPECT_EQ(Send(r, READ_SKIP, 4, 0), 1);  // lands on the end: the window is used up
    EXPECT_EQ(Buffered(r), "");
    EXPECT_EQ(Send(r, READ_SKIP, 1, 0), 0);
}

TEST_F(ReaderScalar, ExhaustedReaderFailsEveryRead) {
    Handle* r = OpenOn("a{}");
    // Consumes the whole entry, tag and braces included. The reads below mean something only on an
    // empty stream, so a failure here ends the test.
    ASSERT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);
    char buf[16];
    int32_t v = 0;
    KZRect rect;
    KZPoint pt;
    KZWChar wide[4];
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);
    EXPECT_EQ(SendP(r, READ_PEEK, 16, buf), 0);
    EXPECT_EQ(SendP(r, READ_TAG, 16, buf), 0);
    EXPECT_EQ(SendP(r, READ_STRING, 16, buf), 0);
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 0);
    EXPECT_EQ(SendP(r, READ_RECT, 0, &rect), 0);
    EXPECT_EQ(SendP(r, READ_POINT, 0, &pt), 0);
    EXPECT_EQ(SendP(r, READ_WSTRING, 4, wide), 0);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 0);
}

}  // namespace
