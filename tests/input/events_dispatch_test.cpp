// Dispatch of events on real windows of both platforms: mouse routing with hover upkeep in its
// two coordinate frames, the capture, the focus event, deactivation, the end of an event's use
// with its idle pass, and the library's own window procedure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "env/ui_manager.h"
#include "input/events.h"
#include "platform/platform.h"
#include "support/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

const KZPoint kOrigin{0, 0};
const KZSize kSmall{60, 40};

class DispatchTest : public ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(20, 20, 300, 200);
        env = Env(window, KZRect{0, 0, 300, 200}, "env");
        // a and b side by side; c inside a group that is offset from the root.
        a = Place("a", Root(env), 10, 10, 50, 50);
        b = Place("b", Root(env), 100, 10, 50, 50);
        group = Catalog("group");
        Attach(group, Root(env));
        Disown(group);
        KZRelease(group);
        const KZPoint gp{20, 100};
        const KZSize gs{200, 80};
        Elem(group, ELEM_MOVE, 0, W(&gp));
        Elem(group, ELEM_PUT_SIZE, 0, W(&gs));
        Elem(group, ELEM_SET_VISIBILITY, TRI_ON);
        Elem(group, ELEM_SET_ENABLE, TRI_ON);
        c = Place("c", group, 30, 10, 40, 40);
        Log().Clear();
    }
    static KZWord AnswerNotify(Handle* h, KZWord answer) {
        rec::SetHook(h, [answer](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord,
                                 KZWord* result) {
            if (family != FAM_ELEM || selector != ELEM_NOTIFY) return false;
            *result = answer;
            return true;
        });
        return answer;
    }
    KZWindow window = nullptr;
    Handle* env = nullptr;
    Handle *a = nullptr, *b = nullptr, *c = nullptr, *group = nullptr;
};

TEST_F(DispatchTest, MovingFromOneElementToAnotherLeavesEntersAndMovesInTheirFrames) {
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);
    Mouse(window, KZ_WM_MOUSEMOVE, 25, 31);
    Mouse(window, KZ_WM_MOUSEMOVE, 110, 15);
    Mouse(window, KZ_WM_MOUSEMOVE, 60, 120);  // c: 20 + 30 = 50, 100 + 10 = 110
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 7 20,30", "a ELEM_NOTIFY 1 10,20",
                                     "a ELEM_NOTIFY 1 15,21",
                                     "a ELEM_NOTIFY 8 0", "b ELEM_NOTIFY 7 110,15",
                                     "b ELEM_NOTIFY 1 10,5",
                                     "b ELEM_NOTIFY 8 0", "c ELEM_NOTIFY 7 60,120",
                                     "c ELEM_NOTIFY 1 10,10"));
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(c));
}

TEST_F(DispatchTest, APointOnNoElementClearsTheHoverSlot) {
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);
    Log().Clear();
    EXPECT_EQ(Mouse(window, KZ_WM_LBUTTONDOWN, 80, 30), 0);  // between a and b
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 8 0"));
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
}

TEST_F(DispatchTest, TheResultIsTheTargetsAnswerToTheEvent) {
    AnswerNotify(a, 77);
    EXPECT_EQ(Mouse(window, KZ_WM_LBUTTONDOWN, 20, 30), 77);
    EXPECT_EQ(Mouse(window, KZ_WM_RBUTTONUP, 20, 30), 77);
}

TEST_F(DispatchTest, ACapturedTargetGetsEveryEventAndHoversOnlyWhileHit) {
    KZUISetGValue(GV_CAPTURE, W(a));
    Log().Clear();
    Mouse(window, KZ_WM_MOUSEMOVE, 110, 15);  // over b, outside a
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 20);   // back over a
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
    Mouse(window, KZ_WM_LBUTTONUP, 5, 5);     // off a again
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 1 100,5", "a ELEM_NOTIFY 7 20,20",
                                     "a ELEM_NOTIFY 1 10,10", "a ELEM_NOTIFY 8 0",
                                     "a ELEM_NOTIFY 3 -5,-5"));
}

TEST_F(DispatchTest, AHiddenOrDisabledElementIsPassedOver) {
    Handle* over = Place("over", Root(env), 10, 10, 50, 50);  // drawn after a, on top of it
    Log().Clear();
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);
    Elem(over, ELEM_SET_ENABLE, TRI_OFF);
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 31);
    EXPECT_THAT(Notes(), ElementsAre("over ELEM_NOTIFY 7 20,30", "over ELEM_NOTIFY 1 10,20",
                                     "over ELEM_NOTIFY 8 0", "a ELEM_NOTIFY 7 20,31",
                                     "a ELEM_NOTIFY 1 10,21"));
}

TEST_F(DispatchTest, TheFocusEventAnswersTheFocusElement) {
    KZUISetGValue(GV_FOCUS, W(b));
    Log().Clear();
    UiEvent* event = static_cast<UiEvent*>(PlatHeapAlloc(sizeof(UiEvent)));
    event->type = UIEV_FOCUS;
    EXPECT_EQ(KZDispatchEvent(&event), W(b));
    event->type = 9;
    EXPECT_EQ(KZDispatchEvent(&event), 0);
    KZEndUseEvent(&event);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(DispatchTest, DeactivationTellsEachSlotElementOnceThenTheNewestPopupsOwner) {
    KZWindow slot1 = nullptr, slot2 = nullptr;
    Handle* p1 = Own(KZCreatePopEnv(b, &kOrigin, &kSmall, &slot1));
    Handle* p2 = Own(KZCreatePopEnv(c, &kOrigin, &kSmall, &slot2));
    ASSERT_NE(p2, nullptr);
    ProbePump();
    KZUISetGValue(GV_HOVER, W(a));
    KZUISetGValue(GV_CAPTURE, W(c));
    KZUISetGValue(GV_FOCUS, W(a));
    AnswerNotify(c, 5);
    Log().Clear();
    EXPECT_EQ(Deliver(window, KZ_WM_ACTIVATE, 0, 0x42), 5);
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 13 66", "c ELEM_NOTIFY 13 66", "c ELEM_NOTIFY 13 66"));
    // The newest pop-up's owner changes with POPENV_SET_OWNER and with the chain.
    KZInterface(p2, FAM_POPENV, POPENV_SET_OWNER, 0, W(b));
    KZUISetGValue(GV_CAPTURE, 0);
    Log().Clear();
    Deliver(window, KZ_WM_ACTIVATE, 0, 0x43);
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 13 67", "b ELEM_NOTIFY 13 67"));
    Disown(p2);
    KZRelease(p2);
    KZInterface(p1, FAM_POPENV, POPENV_SET_OWNER, 0, 0);
    Log().Clear();
    EXPECT_EQ(Deliver(window, KZ_WM_ACTIVATE, 0, 0x44), 0);
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 13 68"));
}

TEST_F(DispatchTest, EndingAnEventRunsTheIdlePassOnlyWhenThereWasAnEvent) {
    Elem(a, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(rec::RecordingCallback), 0);
    Elem(a, ELEM_TIMER_ON);
    ProbePump();
    Log().Clear();
    UiEvent* event = nullptr;
    KZEndUseEvent(&event);
    EXPECT_TRUE(Log().Lines({"CALLBACK"}).empty());
    ASSERT_EQ(Translate(window, KZ_WM_PAINT, 0, 0, &event), UIEV_RESULT_PAINT);
    KZEndUseEvent(&event);
    EXPECT_EQ(event, nullptr);
    EXPECT_THAT(Log().Lines({"CALLBACK"}), ElementsAre("a CALLBACK 1004 0"));
    Elem(a, ELEM_TIMER_OFF);
}

// Messages posted to a host window and dispatched by the window system reach the elements.
TEST_F(DispatchTest, PostedMouseMessagesAreRoutedThroughTheHostProcedure) {
    ASSERT_EQ(ProbePost(window, KZ_WM_LBUTTONDOWN, 0, ui::Pack(120, 20)), 1);
    ASSERT_EQ(ProbePost(window, KZ_WM_LBUTTONUP, 0, ui::Pack(120, 20)), 1);
    ProbePump();
    EXPECT_THAT(Log().LinesOf("b"), ::testing::IsSupersetOf({"b ELEM_NOTIFY 2 20,10", "b ELEM_NOTIFY 3 20,10"}));
}

// The pop-up windows use the library's procedure: their mouse messages reach the pop-up's
// elements, and the other windows' are refused while the pop-up is open.
TEST_F(DispatchTest, APopupWindowRoutesItsOwnMessages) {
    KZWindow slot = nullptr;
    Handle* popup = Own(KZCreatePopEnv(a, &kOrigin, &kSmall, &slot));
    ASSERT_NE(popup, nullptr);
    Handle* item = Place("item", Root(popup), 5, 5, 30, 20);
    (void)item;
    ProbePump();
    Log().Clear();
    ASSERT_EQ(ProbePost(slot, KZ_WM_LBUTTONDOWN, 0, ui::Pack(10, 10)), 1);
    ASSERT_EQ(ProbePost(window, KZ_WM_LBUTTONDOWN, 0, ui::Pack(120, 20)), 1);
    ProbePump();
    EXPECT_THAT(Notes(), ::testing::Contains("item ELEM_NOTIFY 2 5,5"));
    EXPECT_THAT(Log().LinesOf("b"), ::testing::Not(::testing::Contains("b ELEM_NOTIFY 2 20,10")));
    // WM_PAINT to the pop-up window paints it and answers 0.
    EXPECT_EQ(LibraryWindowProc(slot, KZ_WM_PAINT, 0, 0), 0);
    KZRect pending{};
    EXPECT_EQ(ProbeGetUpdateRect(slot, &pending), 0) << "the paint validated the window";
}

// The hidden timer window's class uses the library's procedure: what reaches it is
// translated and dispatched like any other window's messages, and its ticks make no event.
TEST_F(DispatchTest, TheTimerWindowsProcedureTranslatesItsMessages) {
    Elem(a, ELEM_TIMER_ON);
    KZWindow timer = TimerWindow();
    ASSERT_NE(timer, nullptr);
    ProbePump();
    KZUISetGValue(GV_HOVER, W(a));
    Log().Clear();
    ASSERT_EQ(ProbePost(timer, KZ_WM_TIMER, TIMER_ID, 0), 1);
    ASSERT_EQ(ProbePost(timer, KZ_WM_ACTIVATEAPP, 0, 0), 1);
    ProbePump();
    EXPECT_GE(Log().Count("a ELEM_NOTIFY 13 0"), 1) << "the deactivation was dispatched";
    ASSERT_EQ(ProbePost(timer, KZ_WM_MOUSEMOVE, 0, ui::Pack(1, 1)), 1);
    ProbePump();
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0) << "a mouse message over no environment clears the hover";
    EXPECT_EQ(Log().Count("a ELEM_NOTIFY 8 0"), 1);
    Elem(a, ELEM_TIMER_OFF);
}

// A captured element showing in another window gets the point as it came, in the client
// coordinates of the message's window.
TEST_F(DispatchTest, ACapturedElementOfAnotherWindowGetsThePointUnconverted) {
    KZWindow second = Window(400, 300, 100, 100);
    KZUISetGValue(GV_CAPTURE, W(b));  // b at (100, 10) in the first window
    Log().Clear();
    Mouse(second, KZ_WM_LBUTTONDOWN, 120, 30);
    EXPECT_THAT(Notes(), ElementsAre("b ELEM_NOTIFY 7 120,30", "b ELEM_NOTIFY 2 20,20"));
}

}  // namespace
