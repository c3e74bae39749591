// The regions an environment owns, counted by the headless kit: a region stored in place of
// another deletes the other, a null one deletes the held one, and the environment's
// destruction deletes the one it holds.
#include <gtest/gtest.h>

#include "kzui/headless.h"
#include "support/env_fixture.h"

namespace {

using envtest::W;

class EnvironmentRegionsKitTest : public envtest::EnvTest {};

TEST_F(EnvironmentRegionsKitTest, TheHeldRegionIsDeletedWhenReplacedAndAtDestruction) {
    const int32_t start = KZHLiveRegions();
    Handle* env = KZCreateObj(TYPE_ENV);
    ASSERT_NE(env, nullptr);
    KZRegion first = PlatCreateRectRgn(0, 0, 5, 5);
    KZRegion second = PlatCreateRectRgn(1, 1, 2, 2);
    ASSERT_EQ(KZHLiveRegions(), start + 2);
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, W(first)), 1);
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, W(second)), 1);
    EXPECT_EQ(KZHLiveRegions(), start + 1) << "the first was deleted when the second was stored";
    KZRelease(env);
    EXPECT_EQ(KZHLiveRegions(), start) << "the second was deleted at finish";

    env = KZCreateObj(TYPE_ENV);
    ASSERT_NE(env, nullptr);
    Base(env, ENV_SET_REGION, 0, W(PlatCreateRectRgn(0, 0, 5, 5)));
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, 0), 1);
    EXPECT_EQ(KZHLiveRegions(), start) << "null deletes the held region";
    KZRelease(env);
    EXPECT_EQ(KZHLiveRegions(), start);
}

}  // namespace
