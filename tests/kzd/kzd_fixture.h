// Runs kzd in-process on layout text written to scratch files of the working directory.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kzd.h"
#include "scratch_file.h"

namespace kzdtest {

struct Result {
    int code;
    std::string out, err;
};

class KzdTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& f : files_) remove(f.c_str());
    }
    // A scratch file named after the test; answers its path.
    std::string Write(const std::string& bytes, const std::string& suffix = ".kzd") {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kzd_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(files_.size()) + suffix;
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        kzscratch::Write(name, bytes);
        files_.push_back(name);
        return name;
    }
    static Result Run(const std::vector<std::string>& args) {
        Result r;
        r.code = kzd::Run(args, &r.out, &r.err);
        return r;
    }
    void Forget(const std::string& path) { files_.push_back(path); }

private:
    std::vector<std::string> files_;
};

}  // namespace kzdtest
