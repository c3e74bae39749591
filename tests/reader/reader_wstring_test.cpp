// Wide strings: a string read as READ_STRING reads it, converted through the platform with
// the code page the reader's utf8 setting selects, and cut to the destination.
#include "reader/reader_fixture.h"

namespace {

using kztest::ReaderTest;

class ReaderWString : public ReaderTest {
protected:
    // Reads one wide string into a destination of `capacity` units guarded by a sentinel;
    // last_ keeps the destination.
    KZWord ReadW(Handle* r, int32_t capacity, std::u16string* out) {
        last_.assign(static_cast<size_t>(capacity) + 1, static_cast<KZWChar>(0x7777));
        const KZWord n = SendP(r, READ_WSTRING, capacity, last_.data());
        EXPECT_EQ(last_[static_cast<size_t>(capacity)], 0x7777) << "wrote past the capacity";
        out->clear();
        for (KZWord i = 0; i < n; ++i) out->push_back(static_cast<char16_t>(last_[static_cast<size_t>(i)]));
        if (n > 0) {
            EXPECT_EQ(last_[static_cast<size_t>(n)], 0) << "no terminator";
        }
        return n;
    }
    std::vector<KZWChar> last_;
};

TEST_F(ReaderWString, CutsToTheCapacity) {
    struct {
        int32_t capacity;
        KZWord result;
        std::u16string value;
    } cases[] = {
        {4, 3, u"abc"}, {7, 6, u"abcdef"}, {64, 6, u"abcdef"}, {2, 1, u"a"}, {1, 0, u""},
    };
    for (const auto& c : cases) {
        Handle* r = OpenOn("abcdef}x");
        std::u16string got;
        EXPECT_EQ(ReadW(r, c.capacity, &got), c.result) << c.capacity;
        EXPECT_EQ(last_[static_cast<size_t>(c.result)], 0) << c.capacity;
        EXPECT_EQ(got, c.value) << c.capacity;
        EXPECT_EQ(Buffered(r), "x") << c.capacity;  // the string is consumed even when cut
    }
}

TEST_F(ReaderWString, DecodesUtf8OnlyWhenAsked) {
    Handle* r = OpenOn("\xc3\xa9}\xc3\xa9}\xf0\x9f\x98\x80}");
    std::u16string got;
    EXPECT_EQ(ReadW(r, 16, &got), 2);  // the ANSI page: one character per byte
    EXPECT_EQ(Send(r, READ_SET_UTF8, 1, 0), 0);
    EXPECT_EQ(ReadW(r, 16, &got), 1);
    EXPECT_EQ(got, u"\u00e9");
    EXPECT_EQ(ReadW(r, 16, &got), 2);  // a surrogate pair
    EXPECT_EQ(got, u"\U0001F600");
}

TEST_F(ReaderWString, InvalidUtf8BecomesReplacementCharacters) {
    Handle* r = OpenOn("a\xff" "b}");
    Send(r, READ_SET_UTF8, 1, 0);
    std::u16string got;
    EXPECT_EQ(ReadW(r, 16, &got), 3);
    EXPECT_EQ(got, u"a\ufffdb");
}

TEST_F(ReaderWString, EscapesAreResolvedBeforeConversion) {
    Handle* r = OpenOn("a\\}b\\n}");
    std::u16string got;
    EXPECT_EQ(ReadW(r, 16, &got), 5);
    EXPECT_EQ(got, u"a}b\\n");
}

TEST_F(ReaderWString, FailuresAnswerZero) {
    Handle* r = OpenOn("abc");  // no closing brace
    std::u16string got;
    EXPECT_EQ(ReadW(r, 16, &got), 0);
    EXPECT_EQ(Buffered(r), "abc");
    KZWChar dst[4];
    EXPECT_EQ(Send(r, READ_WSTRING, 4, 0), 0);
    EXPECT_EQ(SendP(r, READ_WSTRING, 0, dst), 0);
    EXPECT_EQ(SendP(r, READ_WSTRING, -5, dst), 0);
    EXPECT_EQ(Buffered(r), "abc");
}

TEST_F(ReaderWString, WithoutRoomTheStringIsStillReadAndNothingStored) {
    // The string is read first; only then is the count cut to the capacity.
    const int32_t capacities[] = {0, -3};
    for (int32_t capacity : capacities) {
        Handle* r = OpenOn("abc}x");
        KZWChar dst[2] = {0x5a5a, 0x5a5a};
        EXPECT_EQ(SendP(r, READ_WSTRING, capacity, dst), 0) << capacity;
        EXPECT_EQ(dst[0], 0x5a5a) << capacity;
        EXPECT_EQ(Buffered(r), "x") << capacity;
    }
    // A null destination with room claimed is refused before anything is read.
    Handle* r = OpenOn("abc}x");
    EXPECT_EQ(Send(r, READ_WSTRING, 4, 0), 0);
    EXPECT_EQ(Buffered(r), "abc}x");
}

TEST_F(ReaderWString, EmptyStringStoresATerminatorAndAnswersZero) {
    Handle* r = OpenOn("}x");
    std::u16string got;
    EXPECT_EQ(ReadW(r, 8, &got), 0);
    EXPECT_EQ(last_[0], 0);
    EXPECT_EQ(Buffered(r), "x");
}

TEST_F(ReaderWString, LongestStringConverts) {
    const std::string text(1022, 'w');
    Handle* r = OpenOn(text + "}");
    std::u16string got;
    EXPECT_EQ(ReadW(r, 2000, &got), 1022);
    EXPECT_EQ(got, std::u16string(1022, u'w'));
}

TEST_F(ReaderWString, SettingsRoundTripAndPersist) {
    Handle* r = OpenOn("a{}");
    EXPECT_EQ(Send(r, READ_GET_UTF8, 0, 0), 0);
    EXPECT_EQ(Send(r, READ_GET_CHARSET, 0, 0), 0);
    EXPECT_EQ(Send(r, READ_SET_UTF8, 1, 0), 0);
    EXPECT_EQ(Send(r, READ_SET_CHARSET, 7, 0), 0);
    EXPECT_EQ(Send(r, READ_SKIP_BLOCK, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_GET_UTF8, 0, 0), 1);
    EXPECT_EQ(Send(r, READ_GET_CHARSET, 0, 0), 7);
    EXPECT_EQ(Send(r, READ_SET_CHARSET, -1, 0), 0);
    EXPECT_EQ(Send(r, READ_GET_CHARSET, 0, 0), -1);
    // The settings belong to the reader, open or not.
    Handle* fresh = NewReader();
    EXPECT_EQ(Send(fresh, READ_SET_UTF8, 2, 0), 0);
    EXPECT_EQ(Send(fresh, READ_GET_UTF8, 0, 0), 2);
}

}  // namespace
