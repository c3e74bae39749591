// The UI manager where its platform calls can fail or find the process in an unusual state:
// a timer window class that is already registered when the manager first needs it (a library
// unloaded and loaded again at the same address finds its earlier registration in place).
#include <gtest/gtest.h>

#include "input/events.h"
#include "support/fresh_process.h"
#include "support/env_fixture.h"

namespace {

const KZWChar kTimerClass[] = {'K', 'Z', 'U', 'I', '_', 'T', 'I', 'M', 'E', 'R', 'W', 'N', 'D',
                               'C', 'L', 'S', '_', '2', '0', '0', '5', '0', '5', '2', '7', 0};

class TimerClassTest : public envtest::EnvTest {};

// The manager's own registration fails because the class exists; the window is made from the
// class that is there all the same, and its timer runs. The class must be registered before
// the manager ever registers it, which only a process that has done nothing else yet can show.
TEST_F(TimerClassTest, ATimerClassRegisteredBeforeTheManagerStillGivesATimerWindow) {
    fresh::RunInFreshProcess([this] {
        ASSERT_NE(RegisterLibraryWindowClass(kTimerClass), 0) << "nothing registered it before";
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
    });
}

}  // namespace
