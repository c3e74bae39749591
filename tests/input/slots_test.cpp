// The global slots: reading and writing with their notifications in order, the slot and state
// callbacks, the free test, and values that outlive the library's shut-down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "input/slots.h"
#include "support/recording.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using rec::Log;

// Changes the global slots through KZUISetGValue and reads the effects from the recording log, the
// elements' flags and the slots themselves. A change runs in a fixed order: the old holder is told
// of its loss, the value is stored, the slot callback hears of a non-null value, and then the new
// holder is told of its gain, where the slot has such notifications. The later tests change a slot
// again from inside these steps, and the outcome depends on whether that happens before or after
// the store. Slots are process-wide and own nothing, so their values can outlast a test.
KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }

class SlotsTest : public rec::RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        // With the recorder in place a store shows up in the log as a SLOT_CB line giving the
        // slot's index, the value's label and the mode.
        KZUISetCallBack(rec::RecordingSlotCallback);
    }
    // A widget with an environment (the stand-in, without a window).
    Handle* Placed(const std::string& label) {
        Handle* w = Widget(label);
        // All widgets of a test share one environment, made when the first of them is placed.
        if (!env_) env_ = Env("env");
        Handle* word = env_;
        Elem(w, ELEM_SET_ENV, 0, W(&word));
        return w;
    }
    // Logs, on every notification w receives, what the capture slot answers at that moment.
    void WatchCapture(Handle* w) {
        rec::SetHook(w, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord,
                           KZWord*) {
            if (family == FAM_ELEM && selector == ELEM_NOTIFY) {
                // Shows on which side of the store a notification falls: a loser still finds
                // itself in the slot, a gainer finds itself there already.
                Log().Add(rec::Label(self), "SLOT1_IS",
                          rec::Label(reinterpret_cast<void*>(KZUIGetGValue(GV_CAPTURE))), 0, 0);
            }
            // False leaves the notification to the element, so its flags still change while it is
            // being watched.
            return false;
        });
    }
    // Keeps only the lines that tell of a slot change, in the order they happened, so other
    // messages to the widgets do not disturb the comparisons.
    std::vector<std::string> Story() {
        return Log().Lines({"ELEM_NOTIFY", "SLOT_CB", "ELEM_GET_ENV", "SLOT1_IS"});
    }
    Handle* env_ = nullptr;
};

TEST_F(SlotsTest, IndicesOutsideTheTableAreIgnored) {
    // Slot 0 is made to count as held, so an index that strayed into slot 0 would answer 0 below
    // instead of 1.
    rec::SetSlotHeld(0, 1);
    // The slots run from 0 to 6, so -1 and 7 are the nearest indices outside the table on either
    // side.
    for (int32_t index : {-1, 7, 100, INT32_MIN, INT32_MAX}) {
        KZUISetGValue(index, 5);
        EXPECT_EQ(KZUIGetGValue(index), 0) << index;
        EXPECT_EQ(KZUIIsGValueFree(index), 1) << index;
    }
    EXPECT_THAT(Log().Lines(), IsEmpty()) << "the callback is not even asked";
}

TEST_F(SlotsTest, SettingTheValueASlotHoldsDoesNothing) {
    Handle* a = Placed("a");
    for (int32_t index = 0; index < GV_COUNT; ++index) KZUISetGValue(index, W(a));
    Log().Clear();
    for (int32_t index = 0; index < GV_COUNT; ++index) KZUISetGValue(index, W(a));
    EXPECT_THAT(Log().Lines(), IsEmpty());
    KZUISetCallBack(nullptr);
    // Slot values survive the library's shut-down, so the test empties what it filled and does not
    // leave that to the fixture.
    for (int32_t index = 0; index < GV_COUNT; ++index) KZUISetGValue(index, 0);
}

TEST_F(SlotsTest, MovingTheCaptureTellsTheLoserFirstThenTheGainer) {
    Handle* a = Placed("a");
    Handle* b = Placed("b");
    WatchCapture(a);
    WatchCapture(b);
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(Flags(a), EF_CAPTURED);
    Log().Clear();

    KZUISetGValue(GV_CAPTURE, W(b));
    // Here 9 is the loss and 14 the gain. The environment is asked for only after the store,
    // because it decides whether b gets its gain.
    EXPECT_THAT(Story(), ElementsAre("a ELEM_NOTIFY 9 0", "a SLOT1_IS a", "slots SLOT_CB 1 b 0",
                                     "b ELEM_GET_ENV", "b ELEM_NOTIFY 14 0", "b SLOT1_IS b"));
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), W(b));
    EXPECT_EQ(Flags(a), 0u);
    EXPECT_EQ(Flags(b), EF_CAPTURED);
    EXPECT_EQ(KZRetainCount(b), 1) << "slots borrow";
}

TEST_F(SlotsTest, CapturingAnElementWithoutAnEnvironmentStoresItButSendsNoGain) {
    Handle* a = Widget("a");
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), W(a));
    // The environment is asked for and there is none, so the story ends without a notification and
    // the flag stays off, although the slot holds a.
    EXPECT_THAT(Story(), ElementsAre("slots SLOT_CB 1 a 0", "a ELEM_GET_ENV"));
    EXPECT_EQ(Flags(a), 0u);
}

TEST_F(SlotsTest, AnEnvironmentThatIsNotOneStillGetsTheGainButNoWindowIsRead) {
    // The element's "environment" is a plain element: the window lookup is class-checked.
    Handle* a = Widget("a");
    Handle* fake = Element("fake");
    Handle* word = fake;
    // ELEM_SET_ENV accepts any element here; only the later window lookup finds out that it is not
    // an environment.
    Elem(a, ELEM_SET_ENV, 0, W(&word));
    Log().Clear();
    KZUISetGValue(GV_CAPTURE, W(a));
    EXPECT_THAT(Story(), ElementsAre("slots SLOT_CB 1 a 0", "a ELEM_GET_ENV", "a ELEM_NOTIFY 14 0"));
}

TEST_F(SlotsTest, ClearingNeverCallsTheSlotCallback) {
    Handle* a = Placed("a");
    for (int32_t index = 0; index < GV_COUNT; ++index) KZUISetGValue(index, W(a));
    Log().Clear();
    for (int32_t index = 0; index < GV_COUNT; ++index) KZUISetGValue(index, 0);
    EXPECT_THAT(Log().Lines({"SLOT_CB"}), IsEmpty());
    // Only hover, capture and focus tell their loser. The other four slots can hold a here because
    // they never send it anything.
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}),
                ElementsAre("a ELEM_NOTIFY 8 0", "a ELEM_NOTIFY 9 0", "a ELEM_NOTIFY 12 0"));
    EXPECT_EQ(Flags(a), 0u);
}

TEST_F(SlotsTest, EachSlotTellsWhatItsTableSays) {
    struct Case {
        int32_t index;
        std::vector<std::string> set;    // story of setting a
        std::vector<std::string> moved;  // story of moving to b
    };
    // A first store has no loser, so set begins with the callback; moved begins with a's loss
    // where the slot has one. Only capture asks for the environment, and hover has a loss (8) but
    // no gain.
    const Case cases[] = {
        {GV_HOVER, {"slots SLOT_CB 0 a 0"}, {"a ELEM_NOTIFY 8 0", "slots SLOT_CB 0 b 0"}},
        {GV_CAPTURE,
         {"slots SLOT_CB 1 a 0", "a ELEM_GET_ENV", "a ELEM_NOTIFY 14 0"},
         {"a ELEM_NOTIFY 9 0", "slots SLOT_CB 1 b 0", "b ELEM_GET_ENV", "b ELEM_NOTIFY 14 0"}},
        {GV_FOCUS,
         {"slots SLOT_CB 2 a 0", "a ELEM_NOTIFY 15 0"},
         {"a ELEM_NOTIFY 12 0", "slots SLOT_CB 2 b 0", "b ELEM_NOTIFY 15 0"}},
        {GV_PAINT_WINDOW, {"slots SLOT_CB 3 a 0"}, {"slots SLOT_CB 3 b 0"}},
        {GV_MODAL_WINDOW, {"slots SLOT_CB 4 a 0"}, {"slots SLOT_CB 4 b 0"}},
        {GV_SLOT5, {"slots SLOT_CB 5 a 0"}, {"slots SLOT_CB 5 b 0"}},
        {GV_SLOT6, {"slots SLOT_CB 6 a 0"}, {"slots SLOT_CB 6 b 0"}},
    };
    Handle* a = Placed("a");
    Handle* b = Placed("b");
    for (const Case& c : cases) {
        Log().Clear();
        KZUISetGValue(c.index, W(a));
        EXPECT_EQ(Story(), c.set) << c.index;
        Log().Clear();
        KZUISetGValue(c.index, W(b));
        EXPECT_EQ(Story(), c.moved) << c.index;
        // Each row must start from an empty slot, or its first story would begin with a loss.
        KZUISetGValue(c.index, 0);
    }
}

TEST_F(SlotsTest, HoverSendsNoEnterToTheNewElement) {
    Handle* a = Placed("a");
    KZUISetGValue(GV_HOVER, W(a));
    EXPECT_EQ(Flags(a), 0u);
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}), IsEmpty());
}

TEST_F(SlotsTest, SettingAWindowSlotReportsTheValue) {
    int window = 0;  // any value: window slots are never sent messages
    rec::SetLabel(&window, "win");
    KZUISetGValue(GV_PAINT_WINDOW, W(&window));
    EXPECT_THAT(Log().Lines(), ElementsAre("slots SLOT_CB 3 win 0"));
    KZUISetGValue(GV_PAINT_WINDOW, 0);
    // The log was not cleared in between, so the same single line proves that clearing added
    // nothing.
    EXPECT_THAT(Log().Lines(), ElementsAre("slots SLOT_CB 3 win 0"));
}

TEST_F(SlotsTest, FreeAsksTheCallbackAndIgnoresTheSlotsValue) {
    KZUISetCallBack(nullptr);
    // With no callback to ask, every slot counts as free.
    for (int32_t index = 0; index < GV_COUNT; ++index) EXPECT_EQ(KZUIIsGValueFree(index), 1);
    KZUISetCallBack(rec::RecordingSlotCallback);
    rec::SetSlotHeld(GV_CAPTURE, 1);
    // Any non-zero answer means held, negative ones included; KZUIIsGValueFree still returns a
    // plain 0.
    rec::SetSlotHeld(GV_MODAL_WINDOW, -7);
    EXPECT_EQ(KZUIIsGValueFree(GV_CAPTURE), 0) << "held outside although the slot is null";
    EXPECT_EQ(KZUIIsGValueFree(GV_MODAL_WINDOW), 0);
    EXPECT_EQ(KZUIIsGValueFree(GV_FOCUS), 1);
    // The final 1 marks a question, where a store logs 0. The value passed with a question is
    // null.
    EXPECT_THAT(Log().Lines(), ElementsAre("slots SLOT_CB 1 null 1", "slots SLOT_CB 4 null 1",
                                           "slots SLOT_CB 2 null 1"));
}

TEST_F(SlotsTest, InstallingACallbackAnswersItsArgument) {
    // The return value is the callback just passed in, not the one it replaces, so a caller cannot
    // use it to restore an earlier one.
    EXPECT_EQ(KZUISetCallBack(rec::RecordingSlotCallback), rec::RecordingSlotCallback);
    EXPECT_EQ(KZUISetCallBack(nullptr), nullptr);
    Handle* a = Widget("a");
    KZUISetGValue(GV_SLOT5, W(a));
    EXPECT_THAT(Log().Lines(), IsEmpty()) << "removed";
    EXPECT_EQ(KZUISetStateCallBack(rec::RecordingStateCallback), rec::RecordingStateCallback);
    EXPECT_EQ(KZUISetStateCallBack(nullptr), nullptr);
    KZUISetGValue(GV_SLOT5, 0);
}

TEST_F(SlotsTest, QuietClearTellsNobody) {
    Handle* a = Placed("a");
    KZUISetGValue(GV_FOCUS, W(a));
    Log().Clear();
    ClearGValueQuiet(GV_FOCUS);
    // The quiet clear checks its index as the public calls do: both ends just outside the table
    // are ignored.
    ClearGValueQuiet(-1);
    ClearGValueQuiet(GV_COUNT);
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), 0);
    EXPECT_THAT(Log().Lines(), IsEmpty());
    // A quiet clear leaves the old holder's flag standing, so it suits an element that is being
    // destroyed, not one that lives on.
    EXPECT_EQ(Flags(a), EF_FOCUSED) << "nobody told it";
}

// ---- handlers that re-enter ----

TEST_F(SlotsTest, ASlotCallbackThatReleasesTheGainingElementIsSurvived) {
    // Made without the fixture's Placed, because the callback below has to drop the widget's only
    // reference.
    Handle* a = rec::MakeWidget("a");
    if (!env_) env_ = Env("env");
    Handle* word = env_;
    Elem(a, ELEM_SET_ENV, 0, W(&word));
    static Handle* victim;
    victim = a;
    KZUISetCallBack([](int32_t, KZWord, int32_t mode) -> KZWord {
        if (mode == GV_MODE_STORED && victim) {
            Handle* h = victim;
            // Cleared before the release, so a further call of the callback cannot release the
            // widget twice.
            victim = nullptr;
            KZRelease(h);  // the only reference
        }
        return 0;
    });
    Log().Clear();
    KZUISetGValue(GV_CAPTURE, W(a));
    // Its gain still arrives, then it is finished, and its finish empties the slot.
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY", "FINISH"}), ElementsAre("a ELEM_NOTIFY 14 0", "a FINISH"));
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
}

TEST_F(SlotsTest, ALoserThatHandsTheSlotOnIsToldOnceAndTheOuterValueIsStoredLast) {
    Handle* a = Placed("a");
    Handle* b = Placed("b");
    Handle* c = Placed("c");
    KZUISetGValue(GV_FOCUS, W(a));
    static Handle* next;
    next = c;
    // Runs inside the outer change from a to b, before b is stored. The nested call puts c into
    // the slot without telling a again; the outer call then finds c there, tells it of its loss
    // and stores b.
    rec::SetHook(a, [](Handle*, uint32_t family, uint32_t selector, KZWord kind, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && kind == EV_FOCUS_LOST && next) {
            Handle* to = next;
            // Cleared first, so the hook hands the slot on once only.
            next = nullptr;
            KZUISetGValue(GV_FOCUS, W(to));  // re-entrant: a still holds the slot
        }
        return false;
    });
    Log().Clear();
    KZUISetGValue(GV_FOCUS, W(b));
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), W(b)) << "the outer call stores its value last";
    // c held the slot in between: it is told it lost it before b gains it.
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}),
                ElementsAre("a ELEM_NOTIFY 12 0", "c ELEM_NOTIFY 15 0", "c ELEM_NOTIFY 12 0",
                            "b ELEM_NOTIFY 15 0"));
    EXPECT_EQ(Flags(c) & EF_FOCUSED, 0u);
    EXPECT_EQ(Flags(b) & EF_FOCUSED, EF_FOCUSED);
}

// Nested changes of one slot, made from the notifications and the slot callback of an outer
// change from a to b. Whatever the nesting, exactly the holder carries the flag, and every
// element heard of each gain and each loss once, a loss only after a gain.
struct NestedCase {
    // Not just a label for the trace: NestedElementCallback compares it to switch on the second
    // hand-over, so renaming the chain row would quietly turn that step off.
    const char* name;
    // Focus or capture only; the code below takes every slot other than GV_FOCUS for the capture.
    int32_t slot;
    char actor;      // whose notification (or 's': the slot callback) runs the action
    bool onGain;     // on the actor's gain (else its loss; ignored for the slot callback)
    char target;     // what the action stores: an element, or '0' for null
    char holder;     // who holds the slot at the end, or '0'
};

// The holder follows from when the action runs. On a's loss b is not stored yet, so the outer call
// has the last word and b ends up holding. In the slot callback or on b's gain the store is done,
// so the nested value stays.
const NestedCase kNestedCases[] = {
    {"loser hands on", GV_FOCUS, 'a', false, 'c', 'b'},
    {"loser empties", GV_FOCUS, 'a', false, '0', 'b'},
    {"loser stores the outer value", GV_FOCUS, 'a', false, 'b', 'b'},
    {"loser keeps itself", GV_FOCUS, 'a', false, 'a', 'b'},
    {"slot callback moves on", GV_FOCUS, 's', false, 'c', 'c'},
    {"slot callback empties", GV_FOCUS, 's', false, '0', '0'},
    {"gainer hands on", GV_FOCUS, 'b', true, 'c', 'c'},
    {"a chain of hand-overs", GV_FOCUS, 'a', false, 'c', 'b'},  // c's gain hands on to d
    {"capture: loser hands on", GV_CAPTURE, 'a', false, 'c', 'b'},
    {"capture: slot callback moves on", GV_CAPTURE, 's', false, 'c', 'c'},
    {"capture: gainer hands on", GV_CAPTURE, 'b', true, 'c', 'c'},
    {"capture: gainer empties", GV_CAPTURE, 'b', true, '0', '0'},
};

// Global because the two callbacks are plain functions and have no other way to reach the running
// case.
struct NestedState {
    // Null disarms both callbacks, which the test uses while it sets up and cleans up a case.
    const NestedCase* c = nullptr;
    Handle* elements[4] = {};  // a, b, c, d
    // Each action runs at most once per case; without this a nested change could set off the next
    // one without end.
    bool done = false;
    bool chainDone = false;
};
NestedState gNested;

Handle* NestedElement(char name) {
    // Letters outside a to d give null: '0' thereby stores an empty slot, and 's' never matches an
    // element that is being notified.
    return name >= 'a' && name <= 'd' ? gNested.elements[name - 'a'] : nullptr;
}

KZWord KZ_CALL NestedSlotCallback(int32_t index, KZWord value, int32_t mode) {
    const NestedCase* c = gNested.c;
    // Waits for the store of b, the outer change. Any nested store comes back through here too and
    // must not act again.
    if (c && mode == GV_MODE_STORED && index == c->slot && c->actor == 's' && !gNested.done &&
        value == W(NestedElement('b'))) {
        // Set before the nested call, which re-enters this callback.
        gNested.done = true;
        KZUISetGValue(index, W(NestedElement(c->target)));
    }
    return 0;
}

// The element callback sees each notification after the element class has set its flag.
KZWord KZ_CALL NestedElementCallback(Handle* element, KZWord a, KZWord, KZWord) {
    const NestedCase* c = gNested.c;
    if (!c) return 0;
    // The callback gets the notification's number with EV_FORWARD_BASE added; taking it off gives
    // the EV_ kind to compare with.
    const int32_t kind = static_cast<int32_t>(a - EV_FORWARD_BASE);
    const int32_t gain = c->slot == GV_FOCUS ? EV_FOCUS_GAINED : EV_CAPTURE_GAINED;
    const int32_t loss = c->slot == GV_FOCUS ? EV_FOCUS_LOST : EV_CAPTURE_LOST;
    if (!gNested.done && element == NestedElement(c->actor) && kind == (c->onGain ? gain : loss)) {
        gNested.done = true;
        KZUISetGValue(c->slot, W(NestedElement(c->target)));
    } else if (std::string(c->name) == "a chain of hand-overs" && !gNested.chainDone &&
               element == NestedElement('c') && kind == gain) {
        // In the chain c hears its gain while a's loss is still being handled, so d takes the slot
        // two levels deep. Once both calls return, the outer one takes it from d and gives it to
        // b.
        gNested.chainDone = true;
        KZUISetGValue(c->slot, W(NestedElement('d')));
    }
    return 0;
}

TEST_F(SlotsTest, NestedChangesLeaveTheFlagWithTheHolderAndTellEachChangeOnce) {
    for (const NestedCase& c : kNestedCases) {
        SCOPED_TRACE(c.name);
        const char names[] = "abcd";
        for (int i = 0; i < 4; ++i) {
            // Labels join the letter and the slot's index, so a in a focus case is a2 and in a
            // capture case a1.
            gNested.elements[i] = Placed(std::string(1, names[i]) + std::to_string(c.slot));
            Elem(gNested.elements[i], ELEM_SET_CALLBACK,
                 reinterpret_cast<KZWord>(NestedElementCallback), 0);
        }
        KZUISetCallBack(NestedSlotCallback);
        gNested.c = nullptr;
        // Done while disarmed, so that only the change from a to b can trigger the action. The log
        // is not cleared afterwards, because a's gain from this line has to balance its loss in
        // the counts below.
        KZUISetGValue(c.slot, W(NestedElement('a')));
        gNested.c = &c;
        gNested.done = gNested.chainDone = false;

        KZUISetGValue(c.slot, W(NestedElement('b')));
        // Without this a case whose action never ran could pass as a plain change from a to b.
        EXPECT_TRUE(gNested.done);
        EXPECT_EQ(KZUIGetGValue(c.slot), W(NestedElement(c.holder)));
        const uint32_t flag = c.slot == GV_FOCUS ? EF_FOCUSED : EF_CAPTURED;
        const int32_t gain = c.slot == GV_FOCUS ? EV_FOCUS_GAINED : EV_CAPTURE_GAINED;
        const int32_t loss = c.slot == GV_FOCUS ? EV_FOCUS_LOST : EV_CAPTURE_LOST;
        for (int i = 0; i < 4; ++i) {
            Handle* e = gNested.elements[i];
            const bool holds = KZUIGetGValue(c.slot) == W(e);
            SCOPED_TRACE(rec::Label(e));
            EXPECT_EQ((Flags(e) & flag) != 0, holds);
            const std::string who = rec::Label(e) + " ELEM_NOTIFY ";
            const int gains = Log().Count(who + std::to_string(gain) + " 0");
            const int losses = Log().Count(who + std::to_string(loss) + " 0");
            EXPECT_LE(gains, 1);
            // For "loser hands on" the gains and losses are a 1 and 1, c 1 and 1, b 1 and 0, d 0
            // and 0: only the holder has a gain left over.
            EXPECT_EQ(gains, losses + (holds ? 1 : 0));
        }
        // Disarmed before the slot is emptied, since that sends the holder one more loss. The log
        // is cleared last, because the next case on the same slot uses the same labels.
        gNested.c = nullptr;
        KZUISetCallBack(rec::RecordingSlotCallback);
        KZUISetGValue(c.slot, 0);
        Log().Clear();
    }
}

// Uses no fixture because it starts and stops the library itself.
TEST(SlotsLifetime, ValuesAndCallbacksOutliveShutDown) {
    // Stored before KZInit, so the slot works without a running library. The number is never
    // followed as a pointer, since this slot sends its value no messages.
    KZUISetGValue(GV_SLOT5, 0x5151);
    KZUISetCallBack(rec::RecordingSlotCallback);
    ASSERT_EQ(KZInit(), 0);
    KZUninit();
    ASSERT_EQ(KZInit(), 0);
    EXPECT_EQ(KZUIGetGValue(GV_SLOT5), 0x5151);
    rec::SetSlotHeld(GV_SLOT5, 1);
    EXPECT_EQ(KZUIIsGValueFree(GV_SLOT5), 0) << "the callback is still installed";
    // The recorder's held marks, the callback and the slot all outlive this test, so each is put
    // back by hand.
    rec::SetSlotHeld(GV_SLOT5, 0);
    KZUninit();
    KZUISetCallBack(nullptr);
    KZUISetGValue(GV_SLOT5, 0);
    rec::Log().Clear();
}

}  // namespace
