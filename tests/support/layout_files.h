// Layout files for tests that load environments: written to the working directory under a
// name unique to the running test, removed again by the owner, and named by UTF-16 base
// paths (without extension) as KZCreateEnv takes them.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"

namespace envtest {

class LayoutFiles {
public:
    LayoutFiles() = default;
    LayoutFiles(const LayoutFiles&) = delete;
    LayoutFiles& operator=(const LayoutFiles&) = delete;
    ~LayoutFiles() {
        for (const std::string& name : files_) remove(name.c_str());
    }

    // Writes text as <base>.kzd and answers the base path.
    std::u16string Write(const std::string& text) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string base = std::string("kz_env_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "x") + "_" + std::to_string(files_.size());
        for (char& c : base) {
            if (c == '/') c = '_';
        }
        WriteAs(base, text);
        return std::u16string(base.begin(), base.end());
    }
    // Writes text as <base>.kzd for a base path of the caller's choosing.
    void WriteAs(const std::string& base, const std::string& text) {
        const std::string name = base + ".kzd";
        FILE* f = fopen(name.c_str(), "wb");
        EXPECT_NE(f, nullptr) << name;
        if (f) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
        files_.push_back(name);
    }

private:
    std::vector<std::string> files_;
};

inline const KZWChar* Wide(const std::u16string& s) { return reinterpret_cast<const KZWChar*>(s.c_str()); }

}  // namespace envtest
