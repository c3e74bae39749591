// Files by wide path through the platform seam: open for reading without sharing, size,
// read, close. Files are made in the working directory, which the C library and the
// platform resolve alike on both platforms.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "platform/platform.h"

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
const KZWChar* W(const std::u16string& s) { return reinterpret_cast<const KZWChar*>(s.c_str()); }

class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        name_ = std::string("kz_files_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".tmp";
        path_ = Wide(name_);
    }
    void TearDown() override { remove(name_.c_str()); }
    void Write(const std::string& content) {
        FILE* f = fopen(name_.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }
    std::string name_;
    std::u16string path_;
};

TEST_F(PlatformFiles, ReadsSizeAndContentInChunks) {
    Write("hello, kzui");
    PlatFile f = PlatFileOpenRead(W(path_));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 11);
    char buf[8];
    EXPECT_EQ(PlatFileRead(f, buf, 8), 8);
    EXPECT_EQ(std::string(buf, 8), "hello, k");
    EXPECT_EQ(PlatFileRead(f, buf, 8), 3);
    EXPECT_EQ(std::string(buf, 3), "zui");
    EXPECT_EQ(PlatFileRead(f, buf, 8), 0);  // at the end
    EXPECT_EQ(PlatFileSize(f), 11);         // the position does not change the size
    PlatFileClose(f);
}

TEST_F(PlatformFiles, EmptyFileHasSizeZero) {
    Write("");
    PlatFile f = PlatFileOpenRead(W(path_));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileSize(f), 0);
    char buf[4];
    EXPECT_EQ(PlatFileRead(f, buf, 4), 0);
    PlatFileClose(f);
}

TEST_F(PlatformFiles, SecondOpenFailsUntilTheFirstIsClosed) {
    Write("x");
    PlatFile first = PlatFileOpenRead(W(path_));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PlatFileOpenRead(W(path_)), nullptr);
    // The same file through another spelling of its path is still the same file.
    std::u16string other = Wide("./" + name_);
    EXPECT_EQ(PlatFileOpenRead(W(other)), nullptr);
    PlatFileClose(first);
    PlatFile again = PlatFileOpenRead(W(other));
    EXPECT_NE(again, nullptr);
    PlatFileClose(again);
}

TEST_F(PlatformFiles, MissingFileDirectoryAndNullFail) {
    EXPECT_EQ(PlatFileOpenRead(W(path_)), nullptr);  // never written
    std::u16string dot = u".";
    EXPECT_EQ(PlatFileOpenRead(W(dot)), nullptr);
    EXPECT_EQ(PlatFileOpenRead(nullptr), nullptr);
    std::u16string empty;
    EXPECT_EQ(PlatFileOpenRead(W(empty)), nullptr);
}

TEST_F(PlatformFiles, NullHandleAndBadCountsAnswerFailure) {
    char buf[4];
    EXPECT_EQ(PlatFileSize(nullptr), -1);
    EXPECT_EQ(PlatFileRead(nullptr, buf, 4), 0);
    PlatFileClose(nullptr);
    Write("abcd");
    PlatFile f = PlatFileOpenRead(W(path_));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PlatFileRead(f, buf, 0), 0);
    EXPECT_EQ(PlatFileRead(f, buf, 4), 4);  // nothing was consumed by the empty read
    PlatFileClose(f);
}

}  // namespace
