// Pop-up environments as their windows and owners see them: the window's destruction sees the
// chain without the pop-up while the pop-up is still registered, a handed-in window spares the
// owner every question, and messages the pop-up does not answer itself are the environment's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "env/environment.h"
#include "env/ui_manager.h"
#include "support/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

const KZSize kSize{80, 60};

// What the handed-in window's procedure saw when it was destroyed.
struct AtDestroy {
    KZWindow window = nullptr;
    int32_t seen = 0;
    Handle* head = nullptr;
    int32_t registered = -1;
};
AtDestroy gAtDestroy;

intptr_t KZ_WINAPI WatchingProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (msg == KZ_WM_DESTROY && w == gAtDestroy.window) {
        gAtDestroy.seen++;
        gAtDestroy.head = KZGetNextPopEnv(nullptr);
        gAtDestroy.registered = CountEnvs(w);
    }
    return ProbeDefProc(w, msg, wParam, lParam);
}

class PopupProtocolTest : public ui::PopupOwnerTest {
protected:
    void SetUp() override {
        PopupOwnerTest::SetUp();
        gAtDestroy = AtDestroy{};
    }
};

TEST_F(PopupProtocolTest, TheWindowGoesAfterThePopupLeftTheChainWhileItIsStillRegistered) {
    KZWindow mine = ProbeCreateWindow(WatchingProc, 40, 40, 100, 100);
    ASSERT_NE(mine, nullptr);
    ProbePump();
    gAtDestroy.window = mine;
    KZWindow slot = mine;
    const KZPoint pos{1, 2};
    Handle* older = Own(KZCreatePopEnv(owner, &pos, &kSize, nullptr));
    ASSERT_NE(older, nullptr);
    Handle* popup = KZCreatePopEnv(owner, &pos, &kSize, &slot);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(KZGetNextPopEnv(nullptr), popup);
    KZRelease(popup);
    EXPECT_EQ(gAtDestroy.seen, 1);
    EXPECT_EQ(gAtDestroy.head, older) << "the pop-up had left the chain";
    EXPECT_EQ(gAtDestroy.registered, 1) << "and was still registered under its window";
    EXPECT_EQ(CountEnvs(mine), 0);
    EXPECT_EQ(ProbeIsWindow(mine), 0);
}

// With a window handed in, the owner is not asked for its environment and the position is not
// read (a null one is fine).
TEST_F(PopupProtocolTest, AHandedInWindowAsksTheOwnerNothingAndReadsNoPosition) {
    KZWindow mine = Window(40, 40, 100, 100);
    KZWindow slot = mine;
    Handle* popup = Own(KZCreatePopEnv(owner, nullptr, &kSize, &slot));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(slot, mine);
    EXPECT_TRUE(Log().LinesOf("owner").empty());
    // A window made by the library asks the owner for its environment once.
    Log().Clear();
    const KZPoint pos{3, 4};
    KZWindow made = nullptr;
    Handle* second = Own(KZCreatePopEnv(owner, &pos, &kSize, &made));
    ASSERT_NE(second, nullptr);
    EXPECT_THAT(Log().Lines({"ELEM_GET_ENV"}), ElementsAre("owner ELEM_GET_ENV"));
    EXPECT_NE(made, nullptr);
}

TEST_F(PopupProtocolTest, EverythingButTheOwnerSelectorsIsTheEnvironments) {
    const KZPoint pos{3, 4};
    KZWindow made = nullptr;
    Handle* popup = Own(KZCreatePopEnv(owner, &pos, &kSize, &made));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), W(owner));
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, 3, 1, 1), 0);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, 0, 1, 1), 0);
    EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_GET_WINDOW, 0, 0), W(made));
    Handle* root = nullptr;
    EXPECT_EQ(KZInterface(popup, FAM_BASE, ENV_QUERY_ROOT, 0, W(&root)), 1);
    EXPECT_EQ(root, Root(popup));
    EXPECT_EQ(KZCopyObject(popup), nullptr);
    // The owner selectors on a plain environment: answered 0, nothing stored.
    EXPECT_EQ(KZInterface(env, FAM_POPENV, POPENV_SET_OWNER, 0, W(owner)), 0);
    EXPECT_EQ(KZInterface(env, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0);
    // Setting another owner; null is stored as well.
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_SET_OWNER, 0, 0), 1);
    EXPECT_EQ(KZInterface(popup, FAM_POPENV, POPENV_GET_OWNER, 0, 0), 0);
}

}  // namespace
