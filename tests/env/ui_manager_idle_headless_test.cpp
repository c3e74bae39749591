// Input posted to the thread without a window holds the idle pass back as input posted to a
// window does; other thread messages do not.
#include <gtest/gtest.h>

#include "kzui/headless.h"
#include "support/env_fixture.h"

namespace {

using rec::Log;

class IdlePassKitTest : public envtest::EnvTest {};

TEST_F(IdlePassKitTest, InputPostedToTheThreadHoldsThePassBack) {
    Handle* ticker = Widget("ticker");
    AddTimerSubscriber(ticker);
    struct Case {
        uint32_t message;
        bool runs;
    } cases[] = {
        {KZ_WM_KEYDOWN, false}, {KZ_WM_KEYLAST, false}, {KZ_WM_MOUSEMOVE, false},
        {KZ_WM_MOUSELAST, false}, {KZ_WM_TIMER, true}, {KZ_WM_USER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        KZHPump();
        ASSERT_NE(KZHPostThread(c.message, 0, 0), 0);
        Log().Clear();
        RunIdlePass();
        EXPECT_EQ(Log().Count("ticker ELEM_CALL 1004 0"), c.runs ? 1 : 0);
        KZHPump();
        ASSERT_EQ(KZHPending(), 0);
    }
    RemoveTimerSubscriber(ticker);
}

}  // namespace
