// The messages a test's window procedure received, in order, and the checks on them: for the
// headless kit's tests, whose procedures log everything they are sent.
#pragma once

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "kzui/platform_types.h"

struct LoggedMessage {
    KZWindow window;
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

using MessageLog = std::vector<LoggedMessage>;

inline int CountLogged(const MessageLog& log, KZWindow w, uint32_t msg) {
    int n = 0;
    for (const LoggedMessage& r : log) n += r.window == w && r.msg == msg;
    return n;
}

// The log is exactly these messages, in order.
template <size_t N>
void ExpectLogged(const MessageLog& log, const LoggedMessage (&expected)[N]) {
    ASSERT_EQ(log.size(), N);
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(log[i].window, expected[i].window) << i;
        EXPECT_EQ(log[i].msg, expected[i].msg) << i;
        EXPECT_EQ(log[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(log[i].lParam, expected[i].lParam) << i;
    }
}
