// The reader's byte filter: what reaches the tokens, and the filter state that carries
// from one read of the file to the next.
#include "reader/reader_fixture.h"

namespace {

using kztest::ReaderTest;

struct FilterCase {
    const char* name;
    std::string raw;
    std::string filtered;
};

class ReaderFilter : public ReaderTest {};

TEST_F(ReaderFilter, KeepsWhatTheTokensNeed) {
    const FilterCase cases[] = {
        {"layout", "cata {\n  elem {\r\n\tname { main }\n  }\n}\n", "cata{elem{name{main}}}"},
        {"space outside quotes", "a b", "ab"},
        {"space inside double quotes", "\"a b\"", "a b"},
        {"space inside apostrophes", "'a \t\r\nb'", "a \t\r\nb"},
        {"apostrophe closes double quote", "\"it's\"", "its"},
        {"the closing double quote opens a new section", "\"it's written\" a b", "itswritten a b"},
        {"double quote closes apostrophe", "'a\" b", "ab"},
        {"escaped apostrophe kept with its backslash", "it\\'s", "it\\'s"},
        {"escaped double quote kept", "\\\"", "\\\""},
        {"even backslash run does not escape", "a\\\\'b c'", "a\\\\b c"},
        {"odd backslash run escapes", "\\\\\\'", "\\\\\\'"},
        {"escape survives dropped whitespace", "\\ \n'x y", "\\'xy"},
        {"escape cleared by a plain byte", "\\a'b c'", "\\ab c"},
        {"braces and backslashes inside quotes", "'{\\}'", "{\\}"},
        {"escaped quote inside quotes stays inside", "\"a\\\"b c\"", "a\\\"b c"},
        {"unclosed quote to the end", "x\"a b", "xa b"},
        {"high bytes are text", "\xff\x80 \xe9", "\xff\x80\xe9"},
        {"NUL drops the rest of the read", std::string("ab\0cd", 5), "ab"},
        {"only whitespace", " \t\r\n  ", ""},
    };
    for (const FilterCase& c : cases) {
        Handle* r = NewReader();
        EXPECT_EQ(Open(r, WriteFile(c.raw)), 1) << c.name;  // data was read, kept or not
        EXPECT_EQ(Drain(r), c.filtered) << c.name;
    }
}

TEST_F(ReaderFilter, QuoteStateCarriesAcrossReads) {
    // The first read takes 1024 bytes and ends inside a quoted section.
    const std::string raw = std::string(1023, 'a') + "\" b c\" d";
    Handle* r = OpenOn(raw);
    EXPECT_EQ(Drain(r), std::string(1023, 'a') + " b cd");
}

TEST_F(ReaderFilter, EscapeCarriesAcrossReads) {
    // A backslash ends the first read; the quote that starts the second is escaped by it.
    const std::string raw = std::string(1023, 'a') + "\\\"b c";
    Handle* r = OpenOn(raw);
    EXPECT_EQ(Drain(r), std::string(1023, 'a') + "\\\"bc");
}

TEST_F(ReaderFilter, NulDropsOnlyTheRestOfItsOwnRead) {
    // 2 dropped spaces leave the window 2 bytes short after the first read of 1024 bytes, so
    // the second read asks for 2 bytes: the NUL drops itself and the "b" after it, and the
    // third read goes on with "cd".
    const std::string raw = "  " + std::string(1022, 'a') + std::string("\0bcdef", 6);
    Handle* r = OpenOn(raw);
    EXPECT_EQ(Drain(r), std::string(1022, 'a') + "cdef");
}

TEST_F(ReaderFilter, NulInALaterWindowDropsTheRestOfThatRead) {
    // The window refills with a read of 1024 bytes once the first 1024 are consumed.
    const std::string raw = std::string(1024, 'x') + std::string("ab\0", 3) +
                            std::string(1021, 'y') + "cd";
    Handle* r = OpenOn(raw);
    EXPECT_EQ(Drain(r), std::string(1024, 'x') + "abcd");
}

TEST_F(ReaderFilter, ReadsWithoutTheReadAheadBlockFilterAlike) {
    // With the read-ahead block refused the reader reads the file straight into the window;
    // the filtered text, NUL included, must not change.
    const std::string raw = "  " + std::string(1022, 'a') + std::string("\0bcdef", 6) +
                            std::string(70000, 'q') + std::string("\0z", 2) + " \"k l\"";
    Handle* buffered = OpenOn(raw);
    const std::string expected = Drain(buffered);
    Handle* direct = NewReader();
    const std::string name = WriteFile(raw);
    PlatFailAllocations(1, 1);
    EXPECT_EQ(Open(direct, name), 1);
    EXPECT_EQ(Drain(direct), expected);
    PlatFailAllocations(0, 0);
}

// The filter byte by byte, on a whole text without NUL bytes.
std::string ModelFilter(const std::string& raw) {
    std::string out;
    bool escape = false, quoted = false;
    for (const char c : raw) {
        if (c == '\\') {
            out += c;
            escape = !escape;
        } else if (c == '\'' || c == '"') {
            if (escape) out += c;
            else quoted = !quoted;
            escape = false;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            // dropped; a backslash run before it still escapes what follows
        } else {
            out += c;
            escape = false;
        }
    }
    return out;
}

TEST_F(ReaderFilter, MixedTextMatchesTheByteWiseFilter) {
    // Texts whose special bytes fall at every offset of every 16-byte block and across
    // every window boundary: runs of plain text and of whitespace of all lengths, quotes,
    // backslash runs and escaped quotes, in mixes dense and sparse.
    const char alphabet[] = "ab{} \t\n\r\\'\"";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fffu;
    };
    for (int round = 0; round < 24; ++round) {
        const uint32_t runMax = 1u + static_cast<uint32_t>(round % 6) * 7u;
        std::string raw;
        while (raw.size() < 5000) {
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            raw.append(1 + next() % runMax, c);
        }
        Handle* r = OpenOn(raw);
        EXPECT_EQ(Drain(r), ModelFilter(raw)) << "round " << round;
    }
}

}  // namespace
