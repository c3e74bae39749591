// Translation of window messages into events, on real windows of both platforms: which
// messages make events, the mouse kinds, the signed halves of lParam, the capture first, the
// refusals in their order and the hover slot they clear.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "env/ui_manager.h"
#include "platform/platform.h"
#include "support/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

// Every pop-up in these tests opens with this offset and size; 50 by 40 is large enough to contain
// the point 20,20 that the mouse rows send.
const KZPoint kOrigin{0, 0};
const KZSize kSmall{50, 40};

// Two windows, of which only the first has an environment: env covers its 200 by 150 from 0,0, and
// a covers 10 to 60 in both directions. The second window, other, stays without one, so a message
// to it finds no environment by position.
class TranslationTest : public ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(20, 20, 200, 150);
        other = Window(240, 20, 100, 100);
        env = Env(window, KZRect{0, 0, 200, 150}, "env");
        a = Place("a", Root(env), 10, 10, 50, 50);
        // Cleared last, so that what building the scene logged is not counted by a test.
        Log().Clear();
    }
public:
    // Makes h the hover element and forgets what that logged.
    void Hover(Handle* h) {
        KZUISetGValue(GV_HOVER, W(h));
        Log().Clear();
    }
    // Public because the arrange functions of the refusal rows reach these through a
    // TranslationTest pointer; inside a class that TEST_F derives, protected members would not be
    // accessible that way.
    KZWindow window = nullptr, other = nullptr;
    Handle* env = nullptr;
    Handle* a = nullptr;
};

TEST_F(TranslationTest, NullArgumentsMakeNoEvent) {
    UiEvent dummy{};
    // Starts non-null, so the null check after the call proves that the out pointer was written
    // and not merely left alone.
    UiEvent* event = &dummy;
    UiMessage m{window, KZ_WM_MOUSEMOVE, 0, ui::Pack(20, 20), 0, 0, 0};
    EXPECT_EQ(KZUIEventKind(nullptr, &event), 0);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(KZUIEventKind(&m, nullptr), 0);
    EXPECT_EQ(KZDispatchEvent(nullptr), 0);
    event = nullptr;
    EXPECT_EQ(KZDispatchEvent(&event), 0);
    // Both forms of nothing, a null argument and a pointer to a null event; returning normally is
    // the whole expectation.
    KZEndUseEvent(nullptr);
    KZEndUseEvent(&event);
}

TEST_F(TranslationTest, EveryMouseMessageMakesAMouseEventOfItsKind) {
    struct Case {
        uint32_t message;
        int32_t kind;
    };
    // The last four rows have kind 0 but still make an event: an unnamed kind is not a refusal.
    const Case cases[] = {
        {KZ_WM_MOUSEMOVE, EV_MOUSE_MOVE},        {KZ_WM_LBUTTONDOWN, EV_LBUTTON_DOWN},
        {KZ_WM_LBUTTONUP, EV_LBUTTON_UP},        {KZ_WM_LBUTTONDBLCLK, EV_LBUTTON_DBLCLK},
        {KZ_WM_RBUTTONDOWN, EV_RBUTTON_DOWN},    {KZ_WM_RBUTTONUP, EV_RBUTTON_UP},
        {KZ_WM_RBUTTONDBLCLK, 0},                {KZ_WM_MBUTTONDOWN, 0},
        {KZ_WM_MBUTTONUP, 0},                    {KZ_WM_MBUTTONDBLCLK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        UiEvent* event = nullptr;
        ASSERT_EQ(Translate(window, c.message, 0, ui::Pack(30, 40), &event), UIEV_RESULT_EVENT);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->type, UIEV_MOUSE);
        EXPECT_EQ(event->detail, c.kind);
        EXPECT_EQ(event->environment, env);
        EXPECT_EQ(event->x, 30);
        EXPECT_EQ(event->y, 40);
        // Ending the use also nulls the caller's pointer, which is why later tests can end an
        // event without first checking that one was made.
        KZEndUseEvent(&event);
        EXPECT_EQ(event, nullptr);
    }
    // The kinds without a name of their own are delivered as kind 0.
    EXPECT_EQ(Mouse(window, KZ_WM_MBUTTONDOWN, 30, 40), 0);
    // The kind 7 note carries the point as it was sent, 30,40; the button's own note has it
    // relative to a, whose corner is at 10,10, hence 20,30.
    EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 7 30,40", "a ELEM_NOTIFY 0 20,30"));
}

TEST_F(TranslationTest, EachHalfOfLParamIsASigned16BitNumber) {
    // Captured, the event is made whatever the point, so the halves show as they were read.
    KZUISetGValue(GV_CAPTURE, W(a));
    struct Case {
        uint32_t lParam;
        int32_t x, y;
    };
    // The low half is x and the high half y. In 0x7FFF8000 the low half 0x8000 reads as -32768 and
    // the high half 0x7FFF as 32767; in 0x0000FFFF the negative x must not borrow from y, which
    // stays 0.
    const Case cases[] = {
        {0x0000FFFFu, -1, 0},      {0x80000000u, 0, -32768}, {0x7FFF8000u, -32768, 32767},
        {0xFFFF7FFFu, 32767, -1},  {0x00140028u, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lParam);
        UiEvent* event = nullptr;
        // Going through int32_t extends the sign where intptr_t is 64 bits wide, so 0x80000000
        // arrives as a negative lParam and the upper bits must not disturb either half.
        ASSERT_EQ(Translate(window, KZ_WM_MOUSEMOVE, 0, static_cast<intptr_t>(static_cast<int32_t>(c.lParam)),
                            &event), UIEV_RESULT_EVENT);
        EXPECT_EQ(event->x, c.x);
        EXPECT_EQ(event->y, c.y);
        KZEndUseEvent(&event);
    }
}

TEST_F(TranslationTest, TheCaptureTakesMouseMessagesOfAnyWindowPastEveryRefusal) {
    KZUISetGValue(GV_CAPTURE, W(a));
    KZUISetGValue(GV_MODAL_WINDOW, W(other));
    KZWindow slot = nullptr;
    // While open, this pop-up would have a mouse message to another window refused, as the "pop-up
    // open" row of the next test shows.
    Handle* popup = Own(KZCreatePopEnv(a, &kOrigin, &kSmall, &slot));
    ASSERT_NE(popup, nullptr);
    KZUISetCallBack(rec::RecordingSlotCallback);
    Log().Clear();
    UiEvent* event = nullptr;
    // A window without environments, a point outside every root.
    ASSERT_EQ(Translate(other, KZ_WM_LBUTTONDOWN, 0, ui::Pack(500, 500), &event), UIEV_RESULT_EVENT);
    // The environment can only be the one a belongs to, since the target window has none, and x
    // stays 500 although env is only 200 wide.
    EXPECT_EQ(event->environment, env);
    EXPECT_EQ(event->x, 500);
    KZEndUseEvent(&event);
    EXPECT_TRUE(Log().Lines({"SLOT_CB"}).empty()) << "no slot is asked while the capture is held";
}

// The recorded slot queries show how far the tests got: q1 alone means the message was stopped at
// the capture or the pop-up, q1 and q4 that it reached the modal window. A refused message clears
// the hover slot, an accepted one leaves it.
TEST_F(TranslationTest, RefusalsAreTestedInOrderAndClearTheHoverSlot) {
    struct Case {
        const char* name;
        std::function<void(TranslationTest*)> arrange;
        bool toPopup;  // the message goes to the pop-up's window instead of the environment's
        bool refused;
        std::vector<std::string> queries;
    };
    const std::string q1 = "slots SLOT_CB 1 null 1", q4 = "slots SLOT_CB 4 null 1";
    const Case cases[] = {
        {"capture held outside", [](TranslationTest*) { rec::SetSlotHeld(GV_CAPTURE, 1); }, false,
         true, {q1}},
        {"pop-up open", [](TranslationTest*) {}, false, true, {q1}},
        {"message to the pop-up", [](TranslationTest*) {}, true, false, {q1, q4}},
        {"modal held outside", [](TranslationTest*) { rec::SetSlotHeld(GV_MODAL_WINDOW, 1); },
         false, true, {q1, q4}},
        {"modal names another window",
         [](TranslationTest* t) { KZUISetGValue(GV_MODAL_WINDOW, W(t->other)); }, false, true, {q1, q4}},
        {"modal names this window",
         [](TranslationTest* t) { KZUISetGValue(GV_MODAL_WINDOW, W(t->window)); }, false, false,
         {q1, q4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* popup = nullptr;
        KZWindow popupWindow = nullptr;
        // The row's name decides its set-up: a pop-up is made only if the name contains "pop-up",
        // so renaming a row can change what it tests.
        const bool withPopup = std::string(c.name).find("pop-up") != std::string::npos;
        if (withPopup) {
            popup = KZCreatePopEnv(a, &kOrigin, &kSmall, &popupWindow);
            ASSERT_NE(popup, nullptr);
            Place("p", Root(popup), 0, 0, 50, 40);
            ProbePump();
        }
        c.arrange(this);
        KZUISetCallBack(rec::RecordingSlotCallback);
        // Hover comes after the callback is installed and clears the log, so only queries made by
        // the translation itself are compared below.
        Hover(a);
        UiEvent* event = nullptr;
        const int32_t result =
            Translate(c.toPopup ? popupWindow : window, KZ_WM_MOUSEMOVE, 0, ui::Pack(20, 20), &event);
        EXPECT_EQ(Log().Lines({"SLOT_CB"}), c.queries);
        if (c.refused) {
            EXPECT_EQ(result, UIEV_RESULT_NONE);
            EXPECT_EQ(event, nullptr);
            EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
            EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 8 0"));
        } else {
            EXPECT_EQ(result, UIEV_RESULT_EVENT);
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event->environment, c.toPopup ? popup : env);
            // Even for the pop-up's window the slot still names a: translating alone does not move
            // the hover.
            EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
        }
        // Each row undoes its state, or a held slot or open pop-up would refuse the next row's
        // message. In refused rows event is null here, and in rows without a pop-up so is popup.
        KZEndUseEvent(&event);
        KZUISetCallBack(nullptr);
        rec::SetSlotHeld(GV_CAPTURE, 0);
        rec::SetSlotHeld(GV_MODAL_WINDOW, 0);
        KZUISetGValue(GV_MODAL_WINDOW, 0);
        KZRelease(popup);
        ProbePump();
    }
}

TEST_F(TranslationTest, AMouseMessageOverNoEnvironmentClearsTheHoverSlot) {
    // The last row fixes the edge as exclusive: a root 200 wide from 0 contains x up to 199, so
    // 200 is already outside.
    const struct {
        const char* name;
        KZWindow* target;
        int32_t x, y;
    } cases[] = {
        {"a window without environments", &other, 20, 20},
        {"outside every root", &window, 250, 20},
        {"on the root's right edge", &window, 200, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because the row before has just cleared the slot.
        Hover(a);
        UiEvent* event = nullptr;
        EXPECT_EQ(Translate(*c.target, KZ_WM_LBUTTONUP, 0, ui::Pack(c.x, c.y), &event), UIEV_RESULT_NONE);
        EXPECT_EQ(event, nullptr);
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
        EXPECT_THAT(Notes(), ElementsAre("a ELEM_NOTIFY 8 0"));
    }
}

TEST_F(TranslationTest, PaintMakesAnEventOnlyForAWindowWithEnvironments) {
    Hover(a);
    UiEvent* event = nullptr;
    // A paint has a result value of its own, and its detail is the window, not a mouse kind.
    EXPECT_EQ(Translate(window, KZ_WM_PAINT, 0, 0, &event), UIEV_RESULT_PAINT);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type, UIEV_PAINT);
    EXPECT_EQ(event->detail, W(window));
    KZEndUseEvent(&event);
    EXPECT_EQ(Translate(other, KZ_WM_PAINT, 0, 0, &event), UIEV_RESULT_NONE);
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a)) << "a paint never touches the hover slot";
    EXPECT_TRUE(Notes().empty());
}

// Only a wParam of exactly 0 makes an event. KZ_WM_ACTIVATE passes its lParam on as the detail,
// while KZ_WM_ACTIVATEAPP drops it: the same 0x1234 gives 0x1234 for the one and 0 for the other.
TEST_F(TranslationTest, OnlyDeactivationsMakeActivationEvents) {
    const struct {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        bool event;
        KZWord detail;
    } cases[] = {
        {KZ_WM_ACTIVATE, 0, 0x1234, true, 0x1234},
        {KZ_WM_ACTIVATE, 0, 0, true, 0},
        {KZ_WM_ACTIVATE, 1, 0x1234, false, 0},
        {KZ_WM_ACTIVATE, 2, 0x1234, false, 0},
        {KZ_WM_ACTIVATE, 0x10000, 0, false, 0},  // inactive but minimised: not exactly 0
        {KZ_WM_ACTIVATEAPP, 0, 0x1234, true, 0},
        {KZ_WM_ACTIVATEAPP, 1, 0x1234, false, 0},
        {KZ_WM_KEYDOWN, 0, 0, false, 0},
        {KZ_WM_TIMER, TIMER_ID, 0, false, 0},
        {KZ_WM_USER, 0, 0, false, 0},
    };
    // Set once, before the loop, so the check after it covers all rows together.
    Hover(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.wParam);
        UiEvent* event = nullptr;
        const int32_t result = Translate(window, c.message, c.wParam, c.lParam, &event);
        if (c.event) {
            EXPECT_EQ(result, UIEV_RESULT_EVENT);
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(event->type, UIEV_DEACTIVATE);
            EXPECT_EQ(event->detail, c.detail);
        } else {
            EXPECT_EQ(result, UIEV_RESULT_NONE);
            EXPECT_EQ(event, nullptr);
        }
        KZEndUseEvent(&event);
    }
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
}

// Without memory for the event record a message makes no event and changes no slot, not
// even the hover slot that a refused mouse message would clear.
TEST_F(TranslationTest, AnEventThatCannotBeAllocatedIsNoEventAndChangesNoSlot) {
    const struct {
        KZWindow* target;
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    } cases[] = {
        {&window, KZ_WM_MOUSEMOVE, 0, ui::Pack(20, 20)},   // over the environment
        {&other, KZ_WM_MOUSEMOVE, 0, ui::Pack(20, 20)},    // over none: would clear the hover
        {&window, KZ_WM_PAINT, 0, 0},
        {&window, KZ_WM_ACTIVATE, 0, 0},
        {&window, KZ_WM_ACTIVATEAPP, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Hover(a);
        UiEvent dummy{};
        UiEvent* event = &dummy;
        // Failure is armed just around the translation and switched off before the checks, so that
        // nothing else in the row runs short of memory.
        PlatFailAllocations(1, 0);
        const int32_t result = Translate(*c.target, c.message, c.wParam, c.lParam, &event);
        PlatFailAllocations(0, 0);
        EXPECT_EQ(result, UIEV_RESULT_NONE);
        EXPECT_EQ(event, nullptr);
        // For the second row this shows that the failed allocation ends the translation before the
        // hover slot is cleared.
        EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
        EXPECT_TRUE(Notes().empty());
    }
}

}  // namespace
