// File paths on the headless platform: UTF-16 becomes UTF-8 for the C library, and a path
// that UTF-8 cannot spell opens nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

TEST(HeadlessFiles, NonAsciiPathsReachTheUtf8Name) {
    const char* name = "kz_h\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80.tmp";  // "kz_hé日😀.tmp"
    FILE* f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fputs("ok", f);
    fclose(f);
    PlatFile file = PlatFileOpenRead(u"kz_h\u00E9\u65E5\U0001F600.tmp");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PlatFileSize(file), 2);
    PlatFileClose(file);
    remove(name);
}

TEST(HeadlessFiles, UnpairedSurrogatesOpenNothing) {
    const KZWChar lead[] = {u'a', 0xD83D, u'b', 0};
    const KZWChar trail[] = {0xDE00, 0};
    const KZWChar last[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(PlatFileOpenRead(lead), nullptr);
    EXPECT_EQ(PlatFileOpenRead(trail), nullptr);
    EXPECT_EQ(PlatFileOpenRead(last), nullptr);
}

TEST(HeadlessFiles, AClosedHandleIsNoLongerUsable) {
    FILE* f = fopen("kz_h_closed.tmp", "wb");
    ASSERT_NE(f, nullptr);
    fputs("abc", f);
    fclose(f);
    PlatFile file = PlatFileOpenRead(u"kz_h_closed.tmp");
    ASSERT_NE(file, nullptr);
    PlatFileClose(file);
    // The handle is looked up, not trusted: a second close or a read does nothing.
    char buf[4];
    EXPECT_EQ(PlatFileRead(file, buf, 3), 0);
    EXPECT_EQ(PlatFileSize(file), -1);
    PlatFileClose(file);
    remove("kz_h_closed.tmp");
}

TEST(HeadlessFiles, OnlyRegularFilesOpen) {
    // A named pipe without a writer must neither block the open nor be taken for a file.
    remove("kz_h_fifo.tmp");
    ASSERT_EQ(mkfifo("kz_h_fifo.tmp", 0600), 0);
    EXPECT_EQ(PlatFileOpenRead(u"kz_h_fifo.tmp"), nullptr);
    remove("kz_h_fifo.tmp");
    EXPECT_EQ(PlatFileOpenRead(u"/dev/null"), nullptr);
}

}  // namespace
