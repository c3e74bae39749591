// The UI manager on a real window: registration in stacking order, the hit search by root
// rectangle, walks in both directions and their survival of callbacks that change the window's
// environments, visible regions, the timer window and its timer, and the idle pass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::W;
using rec::Log;

// Drives the UI manager through real windows and elements and checks what it lists, hits, walks
// and ticks. The environment tests register environments with a window, then compare hit searches,
// counts and regions, and the order of labels a walk leaves behind. The idle tests subscribe
// elements to the timer, empty the shared log, run one idle pass and read back the calls it
// recorded, so the log has to be cleared before each pass that is measured. Two plain tests at the
// end work without the fixture, because they need control over when the library starts and stops.
class UiManagerTest : public envtest::EnvTest {
protected:
    // The context of a single walk. It lives on Walk's stack and reaches Record as a bare pointer,
    // so it is valid only until WalkEnvs returns.
    struct Visit {
        std::vector<std::string> seen;
        std::function<KZWord(Handle*)> step;  // answers whether to go on; default: always
    };
    // The label is taken before step runs, because step may release env. For the same reason an
    // environment whose step ends the walk still appears in seen.
    static KZWord Record(Handle* env, void* context) {
        Visit* v = static_cast<Visit*>(context);
        v->seen.push_back(rec::Label(env));
        return v->step ? v->step(env) : 1;
    }
    // Returns the labels in the order visited. Without a step the walk runs to its end; some tests
    // ignore the result and walk only for the effect on the regions.
    std::vector<std::string> Walk(KZWindow win, int32_t direction, std::function<KZWord(Handle*)> step = {}) {
        Visit v;
        v.step = std::move(step);
        WalkEnvs(win, direction, Record, &v);
        return v.seen;
    }
    // The region is as fresh as the last recomputation, so tests walk or call UpdateEnvRegions
    // before they ask for it.
    static KZRegion RegionOf(Handle* env) {
        return reinterpret_cast<KZRegion>(Base(env, ENV_GET_REGION));
    }
    Handle* At(int32_t x, int32_t y) { return FindEnvAt(window, KZPoint{x, y}); }
};

TEST_F(UiManagerTest, TheNewerOfTwoEnvironmentsIsInFront) {
    Handle* a = EnvWithRoot("a", window, 0, 0, 100, 100);
    Handle* b = EnvWithRoot("b", window, 50, 50, 100, 100);
    EXPECT_EQ(CountEnvs(window), 2);
    EXPECT_EQ(GetEnvWindow(a), window);
    // b covers 50 to 150 on both axes, so (60, 60) lies in both roots and the newer one wins.
    // (149, 149) is b's last point, and (160, 10) is to the right of both.
    EXPECT_EQ(At(60, 60), b);
    EXPECT_EQ(At(10, 10), a);
    EXPECT_EQ(At(149, 149), b);
    EXPECT_EQ(At(160, 10), nullptr);
    EXPECT_THAT(Walk(window, 0), ElementsAre("a", "b"));
    EXPECT_THAT(Walk(window, 1), ElementsAre("b", "a"));
    EXPECT_THAT(Walk(window, 7), ElementsAre("b", "a")) << "any nonzero direction";
    // Answering 0 at the first stop ends the walk there, which leaves just the environment that
    // each direction starts with.
    EXPECT_THAT(Walk(window, 0, [](Handle*) { return 0; }), ElementsAre("a"));
    EXPECT_THAT(Walk(window, 1, [](Handle*) { return 0; }), ElementsAre("b"));
}

TEST_F(UiManagerTest, RegionsAreWhatNoNewerEnvironmentCovers) {
    Handle* a = EnvWithRoot("a", window, 0, 0, 100, 100);
    Handle* b = EnvWithRoot("b", window, 50, 50, 100, 100);
    Handle* c = EnvWithRoot("c", window, 10, 10, 20, 20);
    // Walked for its side effect: the regions are brought up to date.
    Walk(window, 0);
    EXPECT_TRUE(RegionIs(RegionOf(c), {KZRect{10, 10, 30, 30}}));
    EXPECT_TRUE(RegionIs(RegionOf(b), {KZRect{50, 50, 150, 150}}));
    // c cuts the square from 10 to 30 out of a, and b cuts everything from (50, 50) on. What is
    // left falls into bands: full width down to 10, two pieces beside c down to 30, full width
    // down to 50, then the left 50 columns. The area agrees: 10000 - 400 - 2500 = 7100.
    EXPECT_TRUE(RegionIs(RegionOf(a), {KZRect{0, 0, 100, 10}, KZRect{0, 10, 10, 30},
                                       KZRect{30, 10, 100, 30}, KZRect{0, 30, 100, 50},
                                       KZRect{0, 50, 50, 100}}))
        << "a less b less c";
    // Shows that the comparison can fail; if RegionIs accepted any region, the checks above would
    // mean nothing.
    EXPECT_FALSE(RegionIs(RegionOf(a), {KZRect{0, 0, 100, 100}}));
    // Moving b recomputes them all at the next walk; each region replaces the one before.
    Place(RootOf(b), 200, 0, 10, 10);
    // b now starts at x 200 and no longer touches a, whose right edge is 100. Only c's hole
    // remains, so the two lowest bands join into one from 30 to 100.
    UpdateEnvRegions(window);
    EXPECT_TRUE(RegionIs(RegionOf(a), {KZRect{0, 0, 100, 10}, KZRect{0, 10, 10, 30},
                                       KZRect{30, 10, 100, 30}, KZRect{0, 30, 100, 100}}));
}

TEST_F(UiManagerTest, AnEnvironmentWithoutARootIsNeverHitAndGetsAnEmptyRegion) {
    Handle* a = EnvWithRoot("a", window, 0, 0, 100, 100);
    Handle* bare = NewEnv("bare");
    // Registered after a, so it stands in front. With no rectangle it must neither catch the hit
    // at (0, 0) nor take anything away from a's region.
    ASSERT_EQ(RegisterEnv(window, bare), 1);
    EXPECT_EQ(At(0, 0), a);
    Walk(window, 1);
    EXPECT_TRUE(RegionIs(RegionOf(bare), {}));
    EXPECT_TRUE(RegionIs(RegionOf(a), {KZRect{0, 0, 100, 100}}));
}

TEST_F(UiManagerTest, RootRectanglesIncludeTheirLeftAndTopEdgesOnly) {
    Handle* env = EnvWithRoot("env", window, 10, 20, 30, 40);
    // The root spans x from 10 up to but not including 10 + 30 = 40, and y from 20 up to 20 + 40 =
    // 60. So (39, 59) is the last point hit, while x 40 and y 60 already miss.
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {{10, 20, true}, {39, 59, true}, {40, 20, false}, {10, 60, false},
                 {9, 20, false}, {10, 19, false}, {25, 59, true}};
    for (const Case& c : cases)
        EXPECT_EQ(At(c.x, c.y), c.hit ? env : nullptr) << c.x << "," << c.y;
}

TEST_F(UiManagerTest, TheLastEnvironmentToLeaveClearsTheWindowsSlots) {
    Handle* a = EnvWithRoot("a", window, 0, 0, 10, 10);
    Handle* b = EnvWithRoot("b", window, 0, 0, 10, 10);
    KZWindow other = NewWindow(400, 20, 50, 50);
    // Both slots are filled by hand, so that a later 0 can only come from the manager clearing
    // them.
    KZUISetGValue(GV_PAINT_WINDOW, W(window));
    KZUISetGValue(GV_MODAL_WINDOW, W(window));
    EXPECT_EQ(UnregisterEnv(a), 1);
    EXPECT_EQ(GetEnvWindow(a), nullptr);
    // b is still listed for the window, so a's leaving must not touch the slots.
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window));
    EXPECT_EQ(KZUIGetGValue(GV_MODAL_WINDOW), W(window));
    EXPECT_EQ(UnregisterEnv(a), 0) << "listed no more";
    EXPECT_EQ(UnregisterEnv(b), 1);
    EXPECT_EQ(CountEnvs(window), 0);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    EXPECT_EQ(KZUIGetGValue(GV_MODAL_WINDOW), 0);
    // Slots that name another window are left alone.
    ASSERT_EQ(RegisterEnv(window, a), 1);
    // a is again the window's last environment, but now the slots hold another window and have to
    // survive its leaving.
    KZUISetGValue(GV_PAINT_WINDOW, W(other));
    KZUISetGValue(GV_MODAL_WINDOW, W(other));
    EXPECT_EQ(UnregisterEnv(a), 1);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(other));
    EXPECT_EQ(KZUIGetGValue(GV_MODAL_WINDOW), W(other));
    // The slots are not tied to the fixture's window and still name other, so the test empties
    // them itself.
    KZUISetGValue(GV_PAINT_WINDOW, 0);
    KZUISetGValue(GV_MODAL_WINDOW, 0);
}

TEST_F(UiManagerTest, OnlyEnvironmentsAreRegistered) {
    Handle* plain = Catalog("plain");
    // A catalogue is a valid object of the wrong class: it is refused with 0 just as null is, and
    // nothing is listed.
    EXPECT_EQ(RegisterEnv(window, plain), 0);
    EXPECT_EQ(RegisterEnv(window, nullptr), 0);
    EXPECT_EQ(CountEnvs(window), 0);
    EXPECT_EQ(UnregisterEnv(plain), 0);
    EXPECT_EQ(UnregisterEnv(nullptr), 0);
    // A subclass of the environment is one.
    Handle* standIn = Env("standIn");
    EXPECT_EQ(RegisterEnv(window, standIn), 1);
    EXPECT_EQ(UnregisterEnv(standIn), 1);
}

TEST_F(UiManagerTest, AnUnlistedEnvironmentHasItsWindowClearedAnyway) {
    Handle* env = NewEnv("env");
    // Sets the window directly, without RegisterEnv, so the environment names a window whose list
    // does not hold it.
    SetEnvWindow(env, window);
    // The 0 says only that the environment was not listed; its window is cleared all the same.
    EXPECT_EQ(UnregisterEnv(env), 0);
    EXPECT_EQ(GetEnvWindow(env), nullptr);
}

TEST_F(UiManagerTest, EnvironmentsOfDifferentWindowsAreKeptApart) {
    KZWindow other = NewWindow(400, 20, 100, 100);
    Handle* a = EnvWithRoot("a", window, 0, 0, 100, 100);
    Handle* b = EnvWithRoot("b", other, 0, 0, 100, 100);
    Handle* n = EnvWithRoot("n", nullptr, 0, 0, 100, 100);
    EXPECT_EQ(CountEnvs(window), 1);
    EXPECT_EQ(CountEnvs(other), 1);
    EXPECT_EQ(CountEnvs(nullptr), 1) << "a null window is a key like any other";
    EXPECT_EQ(FindEnvAt(other, KZPoint{5, 5}), b);
    EXPECT_EQ(FindEnvAt(window, KZPoint{5, 5}), a);
    EXPECT_EQ(FindEnvAt(nullptr, KZPoint{5, 5}), n);
    EXPECT_THAT(Walk(other, 0), ElementsAre("b"));
    EXPECT_EQ(UnregisterEnv(b), 1);
    // b was the only environment of other, so a walk there finds nothing, while the list of window
    // keeps its entry.
    EXPECT_TRUE(Walk(other, 0).empty());
    EXPECT_EQ(CountEnvs(window), 1);
}

TEST_F(UiManagerTest, WalksSurviveCallbacksThatReleaseEnvironments) {
    Handle* a = EnvWithRoot("a", window, 0, 0, 10, 10);
    Handle* b = EnvWithRoot("b", window, 0, 0, 10, 10);
    Handle* c = EnvWithRoot("c", window, 0, 0, 10, 10);
    // Back to front: at a, c (not yet visited) goes; at b, b itself goes.
    Disown(b);
    // The releases inside the callbacks below must be the last ones, since it is the end of an
    // environment that takes it off the list.
    Disown(c);
    // c is gone before its turn and must not be visited. b is, because its label was recorded
    // before its own step released it.
    EXPECT_THAT(Walk(window, 0,
                     [&](Handle* env) {
                         if (env == a) KZRelease(c);
                         if (env == b) KZRelease(b);
                         return 1;
                     }),
                ElementsAre("a", "b"));
    EXPECT_EQ(CountEnvs(window), 1);
    // Front to back over three: the visited one goes, the walk goes on below it.
    Handle* d = EnvWithRoot("d", window, 0, 0, 10, 10);
    Handle* e = EnvWithRoot("e", window, 0, 0, 10, 10);
    Disown(e);
    EXPECT_THAT(Walk(window, 1,
                     [&](Handle* env) {
                         if (env == e) KZRelease(e);
                         return 1;
                     }),
                ElementsAre("e", "d", "a"));
    // The window's last environment going ends the walk with its entry.
    Disown(a);
    Disown(d);
    EXPECT_THAT(Walk(window, 1,
                     [&](Handle* env) {
                         // At d the walk still has a ahead of it. Releasing a and then d empties
                         // the list while the walk stands on d, so it must stop without reading
                         // the entry it came from.
                         if (env == d) {
                             KZRelease(a);
                             KZRelease(d);
                         }
                         return 1;
                     }),
                ElementsAre("d"));
    EXPECT_EQ(CountEnvs(window), 0);
}

TEST_F(UiManagerTest, AnEnvironmentRegisteredDuringAWalkIsNotLost) {
    EnvWithRoot("a", window, 0, 0, 10, 10);
    Handle* late = NewEnv("late");
    // The result is ignored on purpose: whether the running walk also visits late is left open.
    // What counts is that late is listed afterwards, in front as the newest.
    Walk(window, 1, [&](Handle*) {
        RegisterEnv(window, late);
        return 1;
    });
    EXPECT_EQ(CountEnvs(window), 2);
    EXPECT_THAT(Walk(window, 1), ElementsAre("late", "a"));
}

// ---- the timer window and the idle pass -----------------------------------------------

class IdleTest : public UiManagerTest {
protected:
    void SetUp() override {
        UiManagerTest::SetUp();
        // Waiting key or mouse messages make RunIdlePass return early, so whatever the window's
        // creation queued is drained first.
        ProbePump();  // nothing waiting
    }
    // Subscribes through the element's own selector rather than AddTimerSubscriber, so the
    // element's EF_TIMER flag is kept in step with the list.
    Handle* Subscribed(const std::string& label) {
        Handle* w = Widget(label);
        Elem(w, ELEM_TIMER_ON);
        return w;
    }
    // Whether the timer runs on the timer window: killing answers that, and it is set again.
    static bool TimerRuns() {
        KZWindow timer = TimerWindow();
        // Killing succeeds only if the timer was set. A false answer therefore changes nothing,
        // while a true one restarts the timer's period.
        if (!timer || !PlatKillTimer(timer, TIMER_ID)) return false;
        PlatSetTimer(timer, TIMER_ID, TIMER_PERIOD_MS);
        return true;
    }
    // Reads the whole log since it was last cleared, so calls from an earlier pass are included
    // unless the test clears it.
    static std::vector<std::string> Ticks() { return Log().Lines({"ELEM_CALL"}); }
};

TEST_F(IdleTest, TheTimerRunsWhileAnElementIsSubscribed) {
    EXPECT_EQ(TimerWindow(), nullptr) << "none before the first subscription";
    Handle* a = Subscribed("a");
    KZWindow timer = TimerWindow();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(ProbeIsWindow(timer));
    uint32_t style = 0, exStyle = 0;
    KZWindow owner = nullptr;
    ASSERT_EQ(ProbeWindowStyle(timer, &style, &exStyle, &owner), 1);
    EXPECT_EQ(style & ~0x04000000u, KZ_WS_POPUP) << "a hidden pop-up (clip-siblings aside)";
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(TimerRuns());
    Handle* b = Subscribed("b");
    // b is still subscribed, so the timer has to go on; it stops only when the list becomes empty.
    Elem(a, ELEM_TIMER_OFF);
    EXPECT_TRUE(TimerRuns());
    Elem(b, ELEM_TIMER_OFF);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(TimerWindow(), timer) << "the window stays for later subscriptions";
    Elem(a, ELEM_TIMER_ON);
    EXPECT_EQ(TimerWindow(), timer);
    EXPECT_TRUE(TimerRuns());
}

TEST_F(IdleTest, RemovingAnUnlistedElementStillKillsTheTimerOfAnEmptyList) {
    Handle* a = Subscribed("a");
    Elem(a, ELEM_TIMER_OFF);
    // Starts the timer by hand while the list is empty, a state that plain subscribing and
    // unsubscribing does not leave behind.
    PlatSetTimer(TimerWindow(), TIMER_ID, TIMER_PERIOD_MS);
    // This widget was never subscribed, so nothing is removed. The timer must stop because the
    // list is empty, not because an entry was found.
    RemoveTimerSubscriber(Widget("never"));
    EXPECT_FALSE(TimerRuns());
}

TEST_F(IdleTest, ASubscriptionRefusedForLackOfMemoryLeavesTheFlagClearAndCanBeTriedAgain) {
    // Four subscribers fill the list's first block: the fifth needs it to grow.
    for (const char* label : {"a", "b", "c", "d"}) Subscribed(label);
    // Made before allocations start to fail, so that the failure strikes the subscription and not
    // the creation of the widget.
    Handle* e = Widget("e");
    PlatFailAllocations(1, 1);
    Elem(e, ELEM_TIMER_ON);
    PlatFailAllocations(0, 0);
    // A flag without a listing would claim ticks that never come; the pass below confirms that
    // only the first four are called.
    EXPECT_EQ(Elem(e, ELEM_GET_FLAGS) & EF_TIMER, 0) << "the flag names no subscription";
    Log().Clear();
    RunIdlePass();
    EXPECT_EQ(Ticks().size(), 4u);
    Elem(e, ELEM_TIMER_ON);  // tried again, and listed this time
    EXPECT_NE(Elem(e, ELEM_GET_FLAGS) & EF_TIMER, 0);
    Log().Clear();
    RunIdlePass();
    EXPECT_EQ(Ticks().size(), 5u);
}

TEST_F(IdleTest, TheIdlePassCallsEverySubscriberOnceInOrder) {
    Handle* a = Subscribed("a");
    Subscribed("b");
    // a is already listed. A second entry would add a third line to the log, which the exact
    // comparison below would catch.
    AddTimerSubscriber(a);  // listed once
    Log().Clear();
    RunIdlePass();
    EXPECT_THAT(Ticks(), ElementsAre("a ELEM_CALL 1004 0", "b ELEM_CALL 1004 0"));
}

TEST_F(IdleTest, WaitingInputStopsThePassBeforeAnything) {
    Subscribed("a");
    // Takes messages from the key and mouse ranges, including the last of each.
    for (uint32_t message : {KZ_WM_KEYDOWN, KZ_WM_KEYLAST, KZ_WM_MOUSEMOVE, KZ_WM_MOUSELAST}) {
        ASSERT_EQ(ProbePost(window, message, 0, 0), 1);
        Log().Clear();
        RunIdlePass();
        EXPECT_TRUE(Ticks().empty()) << message;
        // The pass leaves the message in the queue. Unless it is pumped out, the last mouse
        // message would also stop the first pass of the next loop.
        ProbePump();
    }
    // The neighbours just outside the key range and a user message are not input, so the pass runs
    // and ticks its one subscriber.
    for (uint32_t message : {KZ_WM_KEYFIRST - 1, KZ_WM_KEYLAST + 1, KZ_WM_USER}) {
        ASSERT_EQ(ProbePost(window, message, 0, 0), 1);
        Log().Clear();
        RunIdlePass();
        EXPECT_EQ(Ticks().size(), 1u) << message;
        ProbePump();
    }
}

TEST_F(IdleTest, HandlersMaySubscribeAndUnsubscribeDuringThePass) {
    Handle* a = Subscribed("a");
    Handle* b = Subscribed("b");
    Handle* c = Subscribed("c");
    Handle* late = Widget("late");
    // a unsubscribes itself and c, and subscribes late; b releases itself.
    rec::SetHook(a, [c, late](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        // The hook also sees the ELEM_TIMER_OFF that it sends to a itself. Acting on ELEM_CALL
        // alone keeps it from calling itself again and lets a's class do the unsubscribing.
        if (family == FAM_ELEM && selector == ELEM_CALL) {
            KZInterface(self, FAM_ELEM, ELEM_TIMER_OFF, 0, 0);
            KZInterface(c, FAM_ELEM, ELEM_TIMER_OFF, 0, 0);
            KZInterface(late, FAM_ELEM, ELEM_TIMER_ON, 0, 0);
        }
        return false;
    });
    Disown(b);
    rec::SetHook(b, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord* r) {
        if (family != FAM_ELEM || selector != ELEM_CALL) return false;
        // From here on self may not be used, so the hook supplies the result itself and returns
        // true instead of passing the call on.
        KZRelease(self);
        *r = 0;
        return true;
    });
    Log().Clear();
    RunIdlePass();
    // c is dropped before its turn and gets no call. late joins at the end of the list and is
    // reached in the same pass, and b, although it has moved up, is neither skipped nor called
    // twice.
    EXPECT_THAT(Ticks(), ElementsAre("a ELEM_CALL 1004 0", "b ELEM_CALL 1004 0", "late ELEM_CALL 1004 0"));
    Log().Clear();
    RunIdlePass();
    // a and c have unsubscribed and b is gone, which leaves late alone.
    EXPECT_THAT(Ticks(), ElementsAre("late ELEM_CALL 1004 0"));
}

TEST_F(IdleTest, ATimerWindowDestroyedBehindTheLibrarysBackIsReplaced) {
    Handle* a = Subscribed("a");
    KZWindow first = TimerWindow();
    ASSERT_NE(first, nullptr);
    // Empties the list first, so that the next ELEM_TIMER_ON has to start the timer anew and finds
    // the remembered window dead.
    Elem(a, ELEM_TIMER_OFF);
    PlatDestroyWindow(first);
    Elem(a, ELEM_TIMER_ON);
    KZWindow second = TimerWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(ProbeIsWindow(second));
    EXPECT_TRUE(TimerRuns());
}

// The last shut-down destroys the timer window; an earlier one leaves it.
TEST(UiManagerLifetime, TheLastShutDownDestroysTheTimerWindow) {
    // Taken before the library starts, so the comparison at the end covers everything allocated
    // between the first start and the last shut-down.
    const int32_t live = PlatLiveAllocations();
    ASSERT_EQ(KZInit(), 0);
    Handle* element = KZCreateObj(TYPE_ELEM);
    KZInterface(element, FAM_ELEM, ELEM_TIMER_ON, 0, 0);
    KZWindow timer = TimerWindow();
    ASSERT_NE(timer, nullptr);
    KZRelease(element);  // unsubscribes
    // The second start answers 1 where the first answered 0. It needs a KZUninit of its own, so
    // the first shut-down below is not the last.
    EXPECT_EQ(KZInit(), 1);
    KZUninit();
    EXPECT_TRUE(ProbeIsWindow(timer)) << "not the last shut-down";
    KZUninit();
    EXPECT_FALSE(ProbeIsWindow(timer));
    EXPECT_EQ(TimerWindow(), nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live);
}

// Without a manager every operation is inert.
TEST(UiManagerAbsent, EveryOperationDoesNothing) {
    // Has to hold before the made-up handle is used: with a manager present, the calls below could
    // follow that pointer.
    ASSERT_FALSE(UiManagerExists());
    // Not null, but no object either. Reading through it would most likely crash, so getting past
    // these calls shows that the manager is looked for before the handle is touched.
    Handle* fake = reinterpret_cast<Handle*>(16);
    EXPECT_EQ(RegisterEnv(nullptr, nullptr), 0);
    EXPECT_EQ(UnregisterEnv(nullptr), 0);
    EXPECT_EQ(CountEnvs(nullptr), 0);
    EXPECT_EQ(FindEnvAt(nullptr, KZPoint{0, 0}), nullptr);
    WalkEnvs(nullptr, 0, nullptr, nullptr);
    UpdateEnvRegions(nullptr);
    AddTimerSubscriber(fake);
    RemoveTimerSubscriber(fake);
    RunIdlePass();
    // Even the call that asks for the window outright creates none, as the next check shows.
    EnsureTimerWindow();
    EXPECT_EQ(TimerWindow(), nullptr);
    EXPECT_EQ(KZCreateEnv(nullptr, KZ_WTEXT("anything")), nullptr);
}

}  // namespace
