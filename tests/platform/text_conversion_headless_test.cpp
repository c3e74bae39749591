// Where the headless conversion chooses the sound answer for input that the platform's own
// decoder treats loosely.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(HeadlessTextConversion, TruncatedSequenceDoesNotSwallowTheNextCharacter) {
    KZWChar buf[4];
    ASSERT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "\xF0\x9F" "A", 3, buf, 4), 2);
    EXPECT_EQ(buf[0], 0xFFFD);
    EXPECT_EQ(buf[1], u'A');
}

TEST(HeadlessTextConversion, NegativeLengthOtherThanMinusOneIsRefused) {
    KZWChar buf[4];
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "abc", -2, buf, 4), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_ACP, "abc", -100, nullptr, 0), 0);
}

TEST(HeadlessTextConversion, HalfASurrogatePairIsNotASuccess) {
    KZWChar buf[2] = {0, 0};
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "\xF0\x9F\x98\x80", 4, buf, 1), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "a\xF0\x9F\x98\x80", 5, buf, 2), 0);
    EXPECT_EQ(PlatMultiByteToWide(KZ_CP_UTF8, "a\xF0\x9F\x98\x80", 5, nullptr, 0), 3);
}

}  // namespace
