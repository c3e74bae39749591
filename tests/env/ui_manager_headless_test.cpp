// The UI manager's window-system state as the headless kit reads it: the timer window's class,
// style and place, its 10 ms timer, one class registration per process, the regions it hands
// out and deletes, and a timer window that the kit destroyed.
#include <gtest/gtest.h>

#include <string>

#include "kzui/headless.h"
#include "support/env_fixture.h"

namespace {

using envtest::W;

// The kit takes class names as 16-bit strings, so the name is spelled out here for the
// registration counts.
const KZWChar kTimerClass[] = u"KZUI_TIMERWNDCLS_20050527";

// Keeps only the low byte of each unit, which is enough for a plain ASCII class name. The string
// must end in a zero.
std::string Narrow(const KZWChar* w) {
    std::string out;
    for (; *w; ++w) out += static_cast<char>(*w);
    return out;
}

class ManagerKitTest : public envtest::EnvTest {
protected:
    // Turning the timer on is what brings the timer window into being, so the tests ask for
    // TimerWindow() only after this call.
    Handle* Subscribed(const std::string& label) {
        Handle* w = Widget(label);
        Elem(w, ELEM_TIMER_ON);
        return w;
    }
};

TEST_F(ManagerKitTest, TheTimerWindowIsAHiddenPopUpOfItsOwnClass) {
    // Read before subscribing, because an earlier test in the same process may have registered the
    // class: the count goes from 0 to 1 or stays at 1.
    const int32_t registrations = KZHClassRegistrations(kTimerClass);
    Subscribed("a");
    KZWindow timer = TimerWindow();
    ASSERT_NE(timer, nullptr);
    KZHWindowInfo info = {};
    ASSERT_EQ(KZHGetWindowInfo(timer, &info), 1);
    EXPECT_EQ(Narrow(info.className), KZUI_TIMER_WNDCLASS);
    EXPECT_EQ(info.style, KZ_WS_POPUP);
    EXPECT_EQ(info.exStyle, 0u);
    // Left and right are both -10, so the window has no width and one pixel of height, off the top
    // left of the screen.
    EXPECT_EQ(envtest::RectText(info.screen), "-10,-10,-10,-9");
    EXPECT_EQ(info.parent, nullptr);
    EXPECT_EQ(KZHTimerPeriod(timer, TIMER_ID), 10);
    // Registered at most once per process: this test's manager found it registered or made it.
    EXPECT_LE(KZHClassRegistrations(kTimerClass), 1);
    EXPECT_GE(KZHClassRegistrations(kTimerClass), registrations);
}

TEST_F(ManagerKitTest, TheTimerStopsWithTheLastSubscriberAndTheWindowStays) {
    Handle* a = Subscribed("a");
    Handle* b = Subscribed("b");
    KZWindow timer = TimerWindow();
    Elem(a, ELEM_TIMER_OFF);
    EXPECT_EQ(KZHTimerPeriod(timer, TIMER_ID), 10);
    Elem(b, ELEM_TIMER_OFF);
    EXPECT_EQ(KZHTimerPeriod(timer, TIMER_ID), 0);
    EXPECT_EQ(KZHIsWindow(timer), 1);
    // Its ticks deliver nothing to subscribers: only the idle pass does.
    Elem(a, ELEM_TIMER_ON);
    rec::Log().Clear();
    // Fifty milliseconds cover five periods of the 10 ms timer, so ticks are due when the pump
    // runs.
    KZHAdvanceClock(50);
    KZHPump();
    EXPECT_TRUE(rec::Log().Lines({"ELEM_CALL"}).empty());
}

TEST_F(ManagerKitTest, ATimerWindowTheKitDestroyedIsMadeAgain) {
    Handle* a = Subscribed("a");
    KZWindow first = TimerWindow();
    // Unsubscribing first means the next ELEM_TIMER_ON is a first subscription again, which has to
    // notice that the remembered window is dead.
    Elem(a, ELEM_TIMER_OFF);
    ASSERT_EQ(KZHDestroyWindow(first), 1);
    // Counted after the destruction, so one more window can only be the new timer window.
    const int32_t windows = KZHWindowCount();
    Elem(a, ELEM_TIMER_ON);
    KZWindow second = TimerWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(KZHWindowCount(), windows + 1);
    EXPECT_EQ(KZHTimerPeriod(second, TIMER_ID), 10);
    EXPECT_LE(KZHClassRegistrations(kTimerClass), 1) << "the class is not registered again";
}

TEST_F(ManagerKitTest, RegionsAreHandedOverAndDeletedWithTheirEnvironments) {
    const int32_t regions = KZHLiveRegions();
    Handle* a = EnvWithRoot("a", window, 0, 0, 100, 100);
    // Registered later, b lies in front. The two overlap from x = 50 to 100, and b keeps that
    // strip, leaving a with 0 to 50.
    Handle* b = EnvWithRoot("b", window, 50, 0, 100, 100);
    UpdateEnvRegions(window);
    EXPECT_EQ(KZHLiveRegions(), regions + 2) << "one each; the covered region is gone";
    KZRect rects[4];
    ASSERT_EQ(KZHRegionRects(reinterpret_cast<KZRegion>(Base(a, ENV_GET_REGION)), rects, 4), 1);
    EXPECT_EQ(envtest::RectText(rects[0]), "0,0,50,100");
    ASSERT_EQ(KZHRegionRects(reinterpret_cast<KZRegion>(Base(b, ENV_GET_REGION)), rects, 4), 1);
    EXPECT_EQ(envtest::RectText(rects[0]), "50,0,150,100");
    // Nothing moved, yet every region is built anew. If the old ones were not deleted, the count
    // would reach regions + 4.
    UpdateEnvRegions(window);
    EXPECT_EQ(KZHLiveRegions(), regions + 2) << "each new region replaced the old one";
    Disown(b);
    KZRelease(b);
    EXPECT_EQ(KZHLiveRegions(), regions + 1);
    UpdateEnvRegions(window);
    ASSERT_EQ(KZHRegionRects(reinterpret_cast<KZRegion>(Base(a, ENV_GET_REGION)), rects, 4), 1);
    EXPECT_EQ(envtest::RectText(rects[0]), "0,0,100,100") << "uncovered now";
}

// An environment subclass that refuses its region leaves it to the manager to delete.
#define REFUSER_TYPE KZ_FOURCC('r', 'f', 's', 'e')
// The test fills in messageProc before registering. Registration supplies inheritedProc, through
// which RefuserProc forwards.
ClassDesc gRefuser = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
// Answering 0 to ENV_SET_REGION means the region was not taken, so its ownership stays with the
// caller. All else goes to the base class, whose ENV_GET_REGION then still finds no region.
KZWord KZ_CALL RefuserProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE && selector == ENV_SET_REGION) return 0;
    return gRefuser.inheritedProc(self, family, selector, a, b);
}

TEST_F(ManagerKitTest, ARefusedRegionIsDeletedByTheManager) {
    gRefuser.messageProc = RefuserProc;
    ASSERT_EQ(RegisterCKZClass(REFUSER_TYPE, TYPE_ENV, &gRefuser), 1);
    const int32_t regions = KZHLiveRegions();
    Handle* refuser = Own(KZCreateObj(REFUSER_TYPE));
    ASSERT_EQ(RegisterEnv(window, refuser), 1);
    UpdateEnvRegions(window);
    EXPECT_EQ(KZHLiveRegions(), regions);
    EXPECT_EQ(Base(refuser, ENV_GET_REGION), 0);
}

TEST_F(ManagerKitTest, PaintingUsesTheRealPaintRectangle) {
    // ENV_INVALIDATE accumulates into the window's update rectangle.
    Handle* env = EnvWithRoot("env", window, 0, 0, 100, 100);
    // The two rectangles are disjoint, so the expected result is their bounding box: the smallest
    // left and top (5, 5) and the largest right and bottom (40, 50).
    KZRect a = {5, 5, 10, 10}, b = {20, 30, 40, 50}, out = {};
    Base(env, ENV_INVALIDATE, 0, W(&a));
    Base(env, ENV_INVALIDATE, 0, W(&b));
    ASSERT_EQ(KZHGetUpdateRect(window, &out), 1);
    EXPECT_EQ(envtest::RectText(out), "5,5,40,50");
    KZHPump();
}

}  // namespace
