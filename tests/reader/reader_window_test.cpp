// The 1024-byte window: filling, compaction by look-aheads in a full window, refilling once
// it is used up, and tokens that straddle its end. The read-ahead block beneath the window
// must not be visible: totalRead counts what the window asked for.
#include "reader/reader_fixture.h"

#include <string.h>

namespace {

using kztest::ReaderTest;

class ReaderWindow : public ReaderTest {};

TEST_F(ReaderWindow, OpenFillsOneWindowOnly) {
    Handle* r = OpenOn(std::string(200000, 'a'));
    const ReaderState* st = State(r);
    EXPECT_EQ(st->filled, 1024);
    EXPECT_EQ(st->cursor, 0);
    EXPECT_EQ(st->totalRead, 1024);
}

TEST_F(ReaderWindow, FillKeepsReadingWhileTheFilterDropsBytes) {
    // The first read of 1024 bytes keeps nothing; the fill reads again to fill the window.
    const std::string raw = std::string(1024, ' ') + std::string(1100, 'b');
    Handle* r = OpenOn(raw);
    const ReaderState* st = State(r);
    EXPECT_EQ(st->filled, 1024);
    EXPECT_EQ(st->totalRead, 2048);
    EXPECT_EQ(Drain(r), std::string(1100, 'b'));
}

TEST_F(ReaderWindow, ShortLookAheadInAFullWindowCompacts) {
    Handle* r = OpenOn(std::string(1000, 'a') + "12345678901234567890123456789" + std::string(3000, 'z'));
    ASSERT_EQ(Send(r, READ_SKIP, 1000, 0), 1);
    const ReaderState* st = State(r);
    EXPECT_EQ(st->cursor, 1000);
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 0);  // 32 bytes asked, 24 buffered: compact
    EXPECT_EQ(st->cursor, 0);
    EXPECT_EQ(st->filled, 1024);
    EXPECT_EQ(st->totalRead, 1024 + 1000);    // the fill from offset 24 read 1000 bytes
    EXPECT_EQ(Buffered(r).substr(0, 30), "12345678901234567890123456789z");
}

TEST_F(ReaderWindow, LookAheadThatFitsDoesNotMoveTheWindow) {
    Handle* r = OpenOn(std::string(1000, 'a') + "x{" + std::string(3000, 'z'));
    ASSERT_EQ(Send(r, READ_SKIP, 1000, 0), 1);
    KZWord ok = 0;
    EXPECT_EQ(Tag(r, 5, &ok), "x");
    const ReaderState* st = State(r);
    EXPECT_EQ(st->cursor, 1002);
    EXPECT_EQ(st->totalRead, 1024);
}

TEST_F(ReaderWindow, LookAheadAtTheEndOfTheFileDoesNotCompact) {
    Handle* r = OpenOn(std::string(500, 'a') + "7}");
    ASSERT_EQ(Send(r, READ_SKIP, 500, 0), 1);
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 1);
    EXPECT_EQ(v, 7);
}

TEST_F(ReaderWindow, TokensStraddlingTheWindowEndReadWhole) {
    // Offsets in the filtered text: the second string starts at 1015, 9 bytes before the
    // first window ends, so its look-ahead compacts and the window then covers 1015..2038;
    // the integer at 2030 runs across that end and needs a compaction of its own.
    const std::string first(1010, 'p');
    const std::string second(100, 's');
    std::string text = "p{" + first + "}s{" + second + "}";
    const size_t intAt = 2030;
    text += "q{" + std::string(intAt - 2 - text.size() - 3, 'r') + "}";
    text += "i{-12345}";
    ASSERT_EQ(text.find("-12345"), intAt);
    Handle* r = OpenOn(text);
    KZWord ok = 0;
    std::vector<char> dst(1024);
    EXPECT_EQ(Tag(r, 5, &ok), "p");
    EXPECT_EQ(SendP(r, READ_STRING, 1024, dst.data()), 1);
    EXPECT_EQ(std::string(dst.data()), first);
    EXPECT_EQ(Tag(r, 5, &ok), "s");
    EXPECT_EQ(SendP(r, READ_STRING, 1024, dst.data()), 1);
    EXPECT_EQ(std::string(dst.data()), second);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);
    EXPECT_EQ(Tag(r, 5, &ok), "i");
    int32_t v = 0;
    EXPECT_EQ(SendP(r, READ_INT, 0, &v), 1);
    EXPECT_EQ(v, -12345);
    EXPECT_EQ(Send(r, READ_AT_END, 0, 0), 0);
    EXPECT_EQ(Buffered(r), "");
}

TEST_F(ReaderWindow, TagLongerThanTheWindowNeverReads) {
    Handle* r = OpenOn(std::string(1100, 't') + "{}");
    std::vector<char> buf(4096);
    EXPECT_EQ(SendP(r, READ_TAG, 4096, buf.data()), 0);
    EXPECT_EQ(SendP(r, READ_PEEK, 4096, buf.data()), 1024);  // a look-ahead sees one window
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);              // but the entry can be skipped
    EXPECT_EQ(Buffered(r), "");
}

TEST_F(ReaderWindow, ManyEntriesAcrossReadAheadBlocks) {
    // Enough text to cross several 64 KiB blocks beneath the window, with whitespace the
    // filter drops, so that window reads and block reads never line up.
    std::string text;
    const int kEntries = 20000;
    for (int i = 0; i < kEntries; ++i) {
        text += "  n" + std::to_string(i % 1000) + " { " + std::to_string(i * 7 - 5000) + " }\n";
        if (i % 97 == 0) text += "  s { \"quoted text " + std::to_string(i) + "\" }\n";
    }
    ASSERT_GT(text.size(), 4u * 65536u);
    Handle* r = OpenOn(text);
    std::vector<char> dst(256);
    for (int i = 0; i < kEntries; ++i) {
        KZWord ok = 0;
        ASSERT_EQ(Tag(r, 8, &ok), "n" + std::to_string(i % 1000)) << i;
        int32_t v = 0;
        ASSERT_EQ(SendP(r, READ_INT, 0, &v), 1) << i;
        ASSERT_EQ(v, i * 7 - 5000) << i;
        if (i % 97 == 0) {
            ASSERT_EQ(Tag(r, 8, &ok), "s") << i;
            ASSERT_EQ(SendP(r, READ_STRING, 256, dst.data()), 1) << i;
            ASSERT_EQ(std::string(dst.data()), "quoted text " + std::to_string(i)) << i;
        }
    }
    EXPECT_EQ(Buffered(r), "");
    EXPECT_EQ(State(r)->totalRead, static_cast<int32_t>(text.size()));
}

}  // namespace
