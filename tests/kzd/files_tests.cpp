// The tool's own files: a file made new never writes through a name that is taken already.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "files.h"
#include "kzd_fixture.h"

namespace kzdtest {
namespace {

std::string Contents(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

TEST_F(KzdTest, ANewFileIsNeverMadeOverANameThatIsTaken) {
    const std::string taken = Write("kept as it is");
    EXPECT_EQ(kzd::CreateNewFile(taken), nullptr);
    EXPECT_EQ(Contents(taken), "kept as it is");

    const std::string fresh = taken + ".new";
    FILE* f = kzd::CreateNewFile(fresh);
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    fclose(f);
    EXPECT_EQ(Contents(fresh), "new");
    remove(fresh.c_str());
}

TEST_F(KzdTest, ReplacingAFileLeavesNoTemporaryBehind) {
    const std::string path = Write("old");
    // One left by an earlier run that was cut short is no obstacle.
    if (FILE* stale = fopen((path + ".kzd-fmt").c_str(), "wb")) fclose(stale);
    ASSERT_TRUE(kzd::WriteInPlace(path, "new text"));
    EXPECT_EQ(Contents(path), "new text");
    EXPECT_EQ(fopen((path + ".kzd-fmt").c_str(), "rb"), nullptr);
}

}  // namespace
}  // namespace kzdtest
