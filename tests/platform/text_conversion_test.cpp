// Multibyte to UTF-16 conversion through the platform seam: the same expectations hold for
// the operating system's MultiByteToWideChar and for the headless emulation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using Units = std::vector<uint16_t>;

Units Convert(uint32_t cp, const std::string& bytes, int32_t srcBytes) {
    KZWChar buf[64];
    int32_t n = PlatMultiByteToWide(cp, bytes.c_str(), srcBytes, buf, 64);
    return Units(buf, buf + (n > 0 ? n : 0));
}

struct Case {
    const char* name;
    uint32_t codePage;
    std::string bytes;
    Units expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ConversionTable : public ::testing::TestWithParam<Case> {};

TEST_P(ConversionTable, ConvertsExactlyAndSizesAlike) {
    const Case& c = GetParam();
    int32_t len = static_cast<int32_t>(c.bytes.size());
    EXPECT_EQ(Convert(c.codePage, c.bytes, len), c.expected);
    // The size query answers what the conversion writes.
    EXPECT_EQ(PlatMultiByteToWide(c.codePage, c.bytes.data(), len, nullptr, 0),
              static_cast<int32_t>(c.expected.size()));
}

const Case kCases[] = {
    {"Ascii", KZ_CP_UTF8, "abc", {'a', 'b', 'c'}},
    {"TwoByte", KZ_CP_UTF8, "\xC3\xA9", {0x00E9}},
    {"ThreeByte", KZ_CP_UTF8, "\xE2\x82\xAC", {0x20AC}},
    {"Supplementary", KZ_CP_UTF8, "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    {"HighestCodePoint", KZ_CP_UTF8, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    {"LoneContinuation", KZ_CP_UTF8, "a\x80z", {'a', 0xFFFD, 'z'}},
    {"InvalidLeadBytes", KZ_CP_UTF8, "\xFF\xFE", {0xFFFD, 0xFFFD}},
    {"OverlongTwoByte", KZ_CP_UTF8, "\xC0\xAF", {0xFFFD, 0xFFFD}},
    {"CutShortByAscii", KZ_CP_UTF8, "\xE2\x82" "A", {0xFFFD, 'A'}},
    {"CutShortByEnd", KZ_CP_UTF8, "x\xE2\x82", {'x', 0xFFFD}},
    {"FourByteCutShortByEnd", KZ_CP_UTF8, "\xF0\x9F\x98", {0xFFFD}},
    {"OverlongThreeByte", KZ_CP_UTF8, "\xE0\x80\x80", {0xFFFD, 0xFFFD}},
    {"OverlongFourByte", KZ_CP_UTF8, "\xF0\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"EncodedSurrogate", KZ_CP_UTF8, "\xED\xA0\x80", {0xFFFD, 0xFFFD}},
    {"EncodedLowSurrogate", KZ_CP_UTF8, "\xED\xBF\xBF", {0xFFFD, 0xFFFD}},
    {"AboveMaximum", KZ_CP_UTF8, "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
    {"FiveByteForm", KZ_CP_UTF8, "\xF8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {"NoncharacterKept", KZ_CP_UTF8, "\xEF\xBF\xBF", {0xFFFF}},
    {"OverlongCutShortByEnd", KZ_CP_UTF8, "\xF0\x80\x80", {0xFFFD}},
    {"BadSecondByteThenCharacter", KZ_CP_UTF8, "\xF1\x80\x80\xC3\xA9", {0xFFFD, 0x00E9}},
    {"EmbeddedNul", KZ_CP_UTF8, std::string("a\0b", 3), {'a', 0, 'b'}},
    {"AnsiEuro", KZ_CP_ACP, "\x80", {0x20AC}},
    {"AnsiQuotesAndDashes", KZ_CP_ACP, "\x91\x92\x96\x97", {0x2018, 0x2019, 0x2013, 0x2014}},
    {"AnsiUnassigned", KZ_CP_ACP, "\x81\x8D\x8F\x90\x9D", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
    {"AnsiEndOfC1Range", KZ_CP_ACP, "\x9F", {0x0178}},
    {"AnsiLatin1", KZ_CP_ACP, "\xA0\xE9\xFF", {0x00A0, 0x00E9, 0x00FF}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConversionTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(TextConversion, MinusOneIncludesTheTerminator) {
    KZWChar buf[8];
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "ab", -1, buf, 8), 3);
    EXPECT_EQ(buf[0], u'a');
    EXPECT_EQ(buf[1], u'b');
    EXPECT_EQ(buf[2], 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "", -1, buf, 8), 1);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_ACP, "\x80", -1, nullptr, 0), 2);
}

TEST(TextConversion, DestinationTooSmallFails) {
    KZWChar buf[4];
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, buf, 2), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, buf, 3), 3);
    // The terminator needs room too.
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", -1, buf, 3), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_ACP, "ab", 2, buf, 1), 0);
}

TEST(TextConversion, BadArgumentsAnswerZero) {
    KZWChar buf[4];
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, nullptr, 3, buf, 4), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 0, buf, 4), 0);
    EXPECT_EQ(PlatMultiByteToWide(12345, "abc", 3, buf, 4), 0);  // not a supported code page
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, buf, -1), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", 3, nullptr, 4), 0);
}

}  // namespace
