// Scratch files for the host's and the tool's tests, written into the working directory.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace kzscratch {

// Writes bytes to name (replacing it); a failure fails the test.
inline void Write(const std::string& name, const std::string& bytes) {
    FILE* f = fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size()) << name;
    fclose(f);
}

}  // namespace kzscratch
