// An environment's destruction against handlers that use it while it goes: widgets of its tree
// that, told they lose their environment, repaint it or hand it a root of their own. Nothing
// made or handed over then may outlive the environment or keep naming it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/env_fixture.h"

namespace {

using envtest::H;
using envtest::W;
using rec::Log;

class EnvDestructionTest : public envtest::EnvTest {
protected:
    // A registered environment whose shown root only the environment holds, with one widget
    // child whose hook runs `onLeave` once, when the child is told it has no environment.
    Handle* EnvWithLeavingChild(std::function<void(Handle* env)> onLeave) {
        Handle* root = nullptr;
        Handle* env = ShownEnv("env", &root);
        Handle* child = Widget("child");
        Attach(child, root);
        Disown(child);
        KZRelease(child);  // the root's reference is its only one
        Disown(root);
        KZRelease(root);  // the environment's reference is the root's only one
        Paint(env);
        auto once = std::make_shared<bool>(true);  // shared: the widget runs copies of its hook
        rec::SetHook(child, [env, once, onLeave](Handle*, uint32_t family, uint32_t selector, KZWord,
                                                  KZWord b, KZWord*) {
            if (family == FAM_ELEM && selector == ELEM_SET_ENV && b && !*reinterpret_cast<Handle**>(b) &&
                *once) {
                *once = false;
                onLeave(env);
            }
            return false;
        });
        return env;
    }
};

// A repaint while the tree is let go runs the due rebuild, which makes a canvas: the
// environment releases it too (the fixture also checks that nothing is left allocated).
TEST_F(EnvDestructionTest, ACanvasMadeByARepaintDuringDestructionIsReleased) {
    Handle* made = nullptr;
    Handle* env = EnvWithLeavingChild([&made](Handle* e) {
        Handle* before = H(KZInterface(e, FAM_BASE, ENV_GET_CANVAS, 0, 0));
        KZInterface(e, FAM_BASE, ENV_MARK_REBUILD, 0, 0);
        Paint(e, true);
        Handle* after = H(KZInterface(e, FAM_BASE, ENV_GET_CANVAS, 0, 0));
        if (after != before) made = KZRetain(after);
    });
    Disown(env);
    KZRelease(env);
    ASSERT_NE(made, nullptr) << "the repaint made a canvas";
    EXPECT_EQ(KZRetainCount(made), 1) << "only the test's reference is left";
    KZRelease(made);
    EXPECT_EQ(CountEnvs(window), 0);
}

// A root handed to the environment while its tree is let go is given up again: its reference
// goes back and it names no environment.
TEST_F(EnvDestructionTest, ARootHandedOverDuringDestructionIsGivenUp) {
    Handle* other = Catalog("other");
    Handle* env = EnvWithLeavingChild([other](Handle* e) {
        EXPECT_EQ(KZInterface(e, FAM_BASE, ENV_SET_ROOT, 0, W(other)), 1);
    });
    ASSERT_EQ(KZRetainCount(other), 1);
    Disown(env);
    KZRelease(env);
    EXPECT_EQ(KZRetainCount(other), 1) << "the environment's reference went back";
    EXPECT_EQ(Elem(other, ELEM_GET_ENV), 0) << "no dead environment is named";
    EXPECT_EQ(CountEnvs(window), 0);
}

}  // namespace
