// Cases whose starting state only the first steps of a process can have: a window class that
// somebody registered before the library registered its own. Such a case runs in a process of
// its own, the test program started again for that one test (GoogleTest's re-executing death
// test), which sets the fixture up and then runs the body before anything else has happened in
// it. A failure in the body is reported by that process and fails the test through its exit
// status. Windows programs under Wine are started again the same way.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

namespace fresh {

// The failures of the running test, on stderr, which the parent shows beside a failed exit.
inline void ReportFailures() {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (!part.failed()) continue;
        fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                part.line_number(), part.message());
    }
    fflush(stdout);
    fflush(stderr);
}

template <typename Body>
void RunInFreshProcess(Body body) {
    // "threadsafe" starts the program again instead of forking it: a fork would carry this
    // process's registrations into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            ReportFailures();
            // Straight out: the rest of the test and its tear-down belong to the parent.
            _Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace fresh
