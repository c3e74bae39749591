// The canvas an environment's rebuild replaces: as the host sees it, without holding the old one.
#include <gtest/gtest.h>

#include "support/env_fixture.h"

namespace {

using envtest::W;

class EnvironmentCanvasTest : public envtest::EnvTest {};

// The host keeps only the handle it was answered: after the rebuild the environment answers a
// different one, and the old canvas has had its last release.
TEST_F(EnvironmentCanvasTest, ARebuildAnswersADifferentCanvasAndFinishesTheOld) {
    Handle* env = NewEnv("env");
    Handle* root = Catalog("root");
    Switches(root, TRI_ON, TRI_ON);
    Base(env, ENV_SET_ROOT, 0, W(root));
    ASSERT_EQ(RegisterEnv(window, env), 1);
    Handle* before = CanvasOf(env);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(rec::Label(before), "canvas");
    Base(env, ENV_MARK_REBUILD);
    Paint(env);
    EXPECT_NE(CanvasOf(env), before);
    EXPECT_NE(CanvasOf(env), nullptr);
    EXPECT_EQ(KZRetainCount(CanvasOf(env)), 1);
}

}  // namespace
