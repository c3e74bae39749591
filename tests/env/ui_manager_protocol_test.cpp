// The UI manager as the environments of a window see it: what it asks for a root rectangle and
// in which order, the order in which regions are handed out and walks visit, and the ends of
// the mouse range that holds the idle pass back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/logging_env.h"
#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::W;
using rec::Log;

class ManagerProtocolTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        ASSERT_TRUE(conf::RegisterLoggingEnv());
    }
    // A logging environment registered under the window, its root a recording container.
    Handle* LoggedEnv(const std::string& label, int32_t x, int32_t y, int32_t w, int32_t h) {
        Handle* env = Own(KZCreateObj(CONF_TYPE_LOGGING_ENV));
        rec::SetLabel(env, label);
        Handle* root = Widget(label + ".root", REC_TYPE_CONTAINER);
        Place(root, x, y, w, h);
        Base(env, ENV_SET_ROOT, 0, W(root));
        EXPECT_EQ(RegisterEnv(window, env), 1);
        return env;
    }
    static std::vector<std::string> Talk() {
        return rec::Log().Lines({"ENV_ROOT", "ENV_SET_REGION", "ELEM_GET_ABS_POS", "ELEM_GET_SIZE",
                                 "STEP"});
    }
};

TEST_F(ManagerProtocolTest, AHitSearchAsksEachRootFromTheFrontUntilOneHolds) {
    Handle* a = LoggedEnv("A", 0, 0, 100, 100);
    Handle* b = LoggedEnv("B", 50, 50, 100, 100);
    Log().Clear();
    EXPECT_EQ(FindEnvAt(window, KZPoint{10, 10}), a);
    EXPECT_THAT(Talk(), ElementsAre("B ENV_ROOT 0", "B.root ELEM_GET_ABS_POS", "B.root ELEM_GET_SIZE",
                                    "A ENV_ROOT 0", "A.root ELEM_GET_ABS_POS", "A.root ELEM_GET_SIZE"));
    Log().Clear();
    EXPECT_EQ(FindEnvAt(window, KZPoint{60, 60}), b);
    EXPECT_THAT(Talk(), ElementsAre("B ENV_ROOT 0", "B.root ELEM_GET_ABS_POS", "B.root ELEM_GET_SIZE"));
}

// Regions go out from the front to the back, each environment's rectangle asked for just
// before its region is handed over with a = 0.
TEST_F(ManagerProtocolTest, RegionsAreHandedOutFromTheFrontWithAZero) {
    Handle* a = LoggedEnv("A", 0, 0, 100, 100);
    Handle* b = LoggedEnv("B", 50, 50, 100, 100);
    Log().Clear();
    UpdateEnvRegions(window);
    EXPECT_THAT(Talk(), ElementsAre("B ENV_ROOT 0", "B.root ELEM_GET_ABS_POS", "B.root ELEM_GET_SIZE",
                                    "B ENV_SET_REGION 0", "A ENV_ROOT 0", "A.root ELEM_GET_ABS_POS",
                                    "A.root ELEM_GET_SIZE", "A ENV_SET_REGION 0"));
    EXPECT_TRUE(RegionIs(reinterpret_cast<KZRegion>(Base(b, ENV_GET_REGION)), {KZRect{50, 50, 150, 150}}));
    EXPECT_TRUE(RegionIs(reinterpret_cast<KZRegion>(Base(a, ENV_GET_REGION)),
                         {KZRect{0, 0, 100, 50}, KZRect{0, 50, 50, 100}}));
}

struct WalkLog {
    int stopAt;  // the visit that answers 0 (1-based); 0 never
    int visits;
};
KZWord Step(Handle* env, void* context) {
    auto* w = static_cast<WalkLog*>(context);
    ++w->visits;
    rec::Log().Add(rec::Label(env), "STEP", "", 0, 0);
    return w->visits == w->stopAt ? 0 : 1;
}

// Every walk updates all regions before the first visit; direction nonzero goes from the
// front, 0 from the back; a step answering 0 ends the walk.
TEST_F(ManagerProtocolTest, WalksUpdateTheRegionsFirstAndVisitInTheirDirection) {
    LoggedEnv("A", 0, 0, 100, 100);
    LoggedEnv("B", 50, 50, 100, 100);
    LoggedEnv("C", 0, 0, 10, 10);
    struct Case {
        const char* name;
        int32_t direction;
        int stopAt;
        std::vector<std::string> steps;
    } cases[] = {
        {"front to back", 1, 0, {"C STEP", "B STEP", "A STEP"}},
        {"back to front", 0, 0, {"A STEP", "B STEP", "C STEP"}},
        {"back to front, stopped at the second", 0, 2, {"A STEP", "B STEP"}},
        {"front to back, stopped at the first", 7, 1, {"C STEP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        WalkLog w{c.stopAt, 0};
        WalkEnvs(window, c.direction, Step, &w);
        const std::vector<std::string> regions = Log().Lines({"ENV_SET_REGION", "STEP"});
        ASSERT_GE(regions.size(), 3u);
        EXPECT_THAT(std::vector<std::string>(regions.begin(), regions.begin() + 3),
                    ElementsAre("C ENV_SET_REGION 0", "B ENV_SET_REGION 0", "A ENV_SET_REGION 0"));
        EXPECT_EQ(std::vector<std::string>(regions.begin() + 3, regions.end()), c.steps);
    }
    // A window without environments: nothing is asked and nothing visited.
    Log().Clear();
    WalkLog none{0, 0};
    WalkEnvs(NewWindow(400, 20, 50, 50), 0, Step, &none);
    EXPECT_EQ(none.visits, 0);
    EXPECT_TRUE(Log().Lines().empty());
}

// The mouse range ends where it says: its neighbours below and above hold nothing back.
TEST_F(ManagerProtocolTest, TheMouseRangesNeighboursDoNotHoldTheIdlePassBack) {
    Handle* ticker = Widget("ticker");
    AddTimerSubscriber(ticker);
    for (uint32_t message : {KZ_WM_MOUSEFIRST - 1, KZ_WM_MOUSELAST + 1}) {
        SCOPED_TRACE(message);
        ProbePump();
        ASSERT_EQ(ProbePost(window, message, 0, 0), 1);
        Log().Clear();
        RunIdlePass();
        EXPECT_EQ(Log().Count("ticker ELEM_CALL 1004 0"), 1);
        ProbePump();
    }
    RemoveTimerSubscriber(ticker);
}

}  // namespace
