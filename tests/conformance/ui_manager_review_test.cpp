// The UI manager where its platform calls can fail or find the process in an unusual state:
// a timer window class that is already registered when the manager first needs it (a library
// unloaded and loaded again at the same address finds its earlier registration in place).
#include <gtest/gtest.h>

#include "input/events.h"
#include "support/env_fixture.h"

namespace {

const KZWChar kTimerClass[] = {'K', 'Z', 'U', 'I', '_', 'T', 'I', 'M', 'E', 'R', 'W', 'N', 'D',
                               'C', 'L', 'S', '_', '2', '0', '0', '5', '0', '5', '2', '7', 0};

class ManagerReviewTest : public envtest::EnvTest {};

// The manager's own registration fails because the class exists; the window is made from the
// class that is there all the same, and its timer runs.
TEST_F(ManagerReviewTest, ATimerClassRegisteredBeforeTheManagerStillGivesATimerWindow) {
    if (!RegisterLibraryWindowClass(kTimerClass)) GTEST_SKIP() << "the manager registered its class earlier in this process";
    ASSERT_EQ(TimerWindow(), nullptr);
    Handle* ticker = Widget("ticker");
    Elem(ticker, ELEM_TIMER_ON);
    KZWindow timer = TimerWindow();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(ProbeIsWindow(timer));
    EXPECT_EQ(PlatKillTimer(timer, TIMER_ID), 1) << "the timer was set on it";
    // A later subscription after the list emptied reuses the window.
    Elem(ticker, ELEM_TIMER_OFF);
    Elem(ticker, ELEM_TIMER_ON);
    EXPECT_EQ(TimerWindow(), timer);
    Elem(ticker, ELEM_TIMER_OFF);
}

}  // namespace
