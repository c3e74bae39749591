// Mouse routing and deactivation as the elements see them: every message the target of a mouse
// event receives and in which order, the hover rules of a captured target, the kinds of the
// last four mouse messages, deactivation of three different slot elements and a pop-up owner,
// and a caller's own focus event.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/logging_env.h"
#include "support/ui_fixture.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

class DispatchProtocolTest : public ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = Window(20, 20, 300, 200);
        env = Env(window, KZRect{0, 0, 300, 200}, "env");
        a = Place("a", Root(env), 10, 10, 50, 50);
        b = Place("b", Root(env), 100, 10, 50, 50);
        KZUISetCallBack(rec::RecordingSlotCallback);
        Log().Clear();
    }
    void TearDown() override {
        KZUISetCallBack(nullptr);
        UiTest::TearDown();
    }
    // What translation and routing send: the refusal questions, the search's questions, the
    // hover hit test and slot, the position and the notifications (element-internal traffic
    // such as state-change callbacks left out).
    static std::vector<std::string> RoutingLines() {
        return WithoutActivations(Log().Lines({"SLOT_CB", "ELEM_GET_ENV", "ELEM_IS_SHOWN",
                                               "ELEM_IS_ENABLED", "ELEM_HIT_TEST",
                                               "ELEM_GET_ABS_POS", "ELEM_NOTIFY"}));
    }
    // The mouse notifications and slot reports, in order.
    static std::vector<std::string> MouseNotes() {
        return WithoutActivations(Log().Lines({"ELEM_NOTIFY", "SLOT_CB"}));
    }
    // Activation notices left out: a real window system may deactivate a test window at any
    // peek of the queue (the idle pass peeks), and the host procedure then dispatches that
    // deactivation in between.
    static std::vector<std::string> WithoutActivations(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.find(" ELEM_NOTIFY 13 ") == std::string::npos) out.push_back(line);
        return out;
    }
    KZWindow window = nullptr;
    Handle* env = nullptr;
    Handle *a = nullptr, *b = nullptr;
};

// The first move onto a: the refusal questions, the backward search's questions (b, the later
// sibling, first), the hover hit test, the hover slot taken (reported), the enter in window
// coordinates, the position, then the move relative to a.
TEST_F(DispatchProtocolTest, TheTargetIsSearchedHoveredEnteredPlacedAndNotifiedInThatOrder) {
    EXPECT_EQ(Mouse(window, KZ_WM_MOUSEMOVE, 20, 30), 0);
    EXPECT_THAT(RoutingLines(),
                ElementsAre("slots SLOT_CB 1 null 1", "slots SLOT_CB 4 null 1", "b ELEM_IS_SHOWN",
                            "b ELEM_IS_ENABLED", "b ELEM_HIT_TEST 20,30", "a ELEM_IS_SHOWN", "a ELEM_IS_ENABLED", "a ELEM_HIT_TEST 20,30",
                            "a ELEM_HIT_TEST 20,30", "slots SLOT_CB 0 a 0",
                            "a ELEM_NOTIFY 7 20,30", "a ELEM_GET_ABS_POS", "a ELEM_NOTIFY 1 10,20"));
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));
    // Again over a: no second enter.
    Log().Clear();
    Mouse(window, KZ_WM_MOUSEMOVE, 21, 30);
    EXPECT_THAT(MouseNotes(),
                ElementsAre("slots SLOT_CB 1 null 1", "slots SLOT_CB 4 null 1", "a ELEM_NOTIFY 1 11,20"));
}

// A captured target that the point misses gets the event relative to itself; the hover element
// (another one) keeps the slot and hears nothing. Hit, the captured target takes the hover slot.
TEST_F(DispatchProtocolTest, ACapturedTargetOffItsAreaLeavesTheHoverSlotAlone) {
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);
    KZUISetGValue(GV_CAPTURE, W(b));
    Log().Clear();
    Mouse(window, KZ_WM_LBUTTONDOWN, 20, 30);
    EXPECT_THAT(RoutingLines(),
                ElementsAre("b ELEM_GET_ENV", "b ELEM_HIT_TEST 20,30", "b ELEM_GET_ABS_POS",
                            "b ELEM_NOTIFY 2 -80,20"));
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(a));

    Log().Clear();
    Mouse(window, KZ_WM_MOUSEMOVE, 110, 15);
    EXPECT_THAT(MouseNotes(),
                ElementsAre("a ELEM_NOTIFY 8 0", "slots SLOT_CB 0 b 0", "b ELEM_NOTIFY 7 110,15",
                            "b ELEM_NOTIFY 1 10,5"));
    // Off it again while it is the hover element: it is told it was left, then gets the event.
    Log().Clear();
    Mouse(window, KZ_WM_MOUSEMOVE, 200, 150);
    EXPECT_THAT(MouseNotes(),
                ElementsAre("b ELEM_NOTIFY 8 0", "b ELEM_NOTIFY 1 100,140"));
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), 0);
    KZUISetGValue(GV_CAPTURE, 0);
}

// While the capture is held, translation asks the slot callback nothing: the capture comes
// before every refusal test.
TEST_F(DispatchProtocolTest, TheCaptureIsLookedAtBeforeAnyRefusalQuestion) {
    KZUISetGValue(GV_CAPTURE, W(b));
    rec::SetSlotHeld(GV_CAPTURE, 1);
    rec::SetSlotHeld(GV_MODAL_WINDOW, 1);
    Log().Clear();
    UiEvent* event = nullptr;
    EXPECT_EQ(Translate(window, KZ_WM_MOUSEMOVE, 0, ui::Pack(5, 5), &event), UIEV_RESULT_EVENT);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->environment, env);
    EXPECT_TRUE(Log().Lines({"SLOT_CB"}).empty());
    KZEndUseEvent(&event);
    rec::SetSlotHeld(GV_CAPTURE, 0);
    rec::SetSlotHeld(GV_MODAL_WINDOW, 0);
    KZUISetGValue(GV_CAPTURE, 0);
}

// Right double click and the middle button reach the target as kind 0, with a relative point.
TEST_F(DispatchProtocolTest, TheLastFourMouseMessagesArriveAsKindZero) {
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);
    for (uint32_t message : {KZ_WM_RBUTTONDBLCLK, KZ_WM_MBUTTONDOWN, KZ_WM_MBUTTONUP, KZ_WM_MBUTTONDBLCLK}) {
        SCOPED_TRACE(message);
        Log().Clear();
        Mouse(window, message, 25, 35);
        EXPECT_THAT(WithoutActivations(Log().Lines({"ELEM_NOTIFY"})), ElementsAre("a ELEM_NOTIFY 0 15,25"));
    }
}

// Hover, capture and focus held by three elements are told in that order, each with the
// activated window; the newest pop-up's owner follows and its answer is the result.
TEST_F(DispatchProtocolTest, DeactivationTellsHoverCaptureFocusThenTheOwner) {
    Handle* c = Place("c", Root(env), 200, 10, 50, 50);
    Mouse(window, KZ_WM_MOUSEMOVE, 20, 30);  // a hovers
    KZUISetGValue(GV_FOCUS, W(c));
    KZUISetGValue(GV_CAPTURE, W(b));
    const KZPoint pos{0, 0};
    const KZSize size{30, 30};
    Handle* popup = Own(KZCreatePopEnv(c, &pos, &size, nullptr));
    ASSERT_NE(popup, nullptr);
    rec::SetHook(c, [](Handle*, uint32_t family, uint32_t selector, KZWord kind, KZWord, KZWord* result) {
        if (family != FAM_ELEM || selector != ELEM_NOTIFY || kind != EV_ACTIVATE) return false;
        *result = 0x77;
        return true;
    });
    struct Case {
        const char* name;
        uint32_t message;
        intptr_t lParam;
        std::string b;
    } cases[] = {
        {"window deactivated", KZ_WM_ACTIVATE, 0x1234, rec::Num(0x1234)},
        {"application deactivated", KZ_WM_ACTIVATEAPP, 0x1234, "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Log().Clear();
        EXPECT_EQ(Deliver(window, k.message, 0, k.lParam), 0x77);
        // The dispatch's own notices come first; a real window system may add its own
        // deactivations at the idle pass's peek, after them.
        std::vector<std::string> notes = Log().Lines({"ELEM_NOTIFY"});
        ASSERT_GE(notes.size(), 4u);
        notes.resize(4);
        EXPECT_THAT(notes,
                    ElementsAre("a ELEM_NOTIFY 13 " + k.b, "b ELEM_NOTIFY 13 " + k.b,
                                "c ELEM_NOTIFY 13 " + k.b, "c ELEM_NOTIFY 13 " + k.b));
    }
    rec::SetHook(c, [](Handle*, uint32_t, uint32_t, KZWord, KZWord, KZWord*) { return false; });
    KZUISetGValue(GV_CAPTURE, 0);
    KZUISetGValue(GV_FOCUS, 0);
}

// A focus event a caller made answers the focus element and sends nothing.
TEST_F(DispatchProtocolTest, ACallersFocusEventAnswersTheFocusElementOnly) {
    KZUISetGValue(GV_FOCUS, W(a));
    Log().Clear();
    UiEvent focus{UIEV_FOCUS, 0, nullptr, 0, 0};
    UiEvent* event = &focus;
    EXPECT_EQ(KZDispatchEvent(&event), W(a));
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_EQ(event, &focus);
    KZUISetGValue(GV_FOCUS, 0);
}

}  // namespace
