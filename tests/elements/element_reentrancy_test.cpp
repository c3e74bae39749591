// Handlers that re-enter the element while one of its steps is running: releasing the element
// the step runs for, detaching a child in the middle of a cascade, moving a slot from inside a
// notification. Run under AddressSanitizer, any use of a finished element fails the test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/recording.h"

namespace {

using ::testing::ElementsAre;
using rec::Log;

KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }
KZWord W(ElementCallback f) { return reinterpret_cast<KZWord>(f); }
Handle* H(KZWord w) { return reinterpret_cast<Handle*>(w); }

class ReentrancyTest : public rec::RecordingTest {};

KZWord KZ_CALL ReleaseSelf(Handle* element, KZWord a, KZWord b, KZWord) {
    Log().Add(rec::Label(element), "CALLBACK", rec::Num(a) + " " + rec::Num(b), a, b);
    KZRelease(element);
    return 1;
}

TEST_F(ReentrancyTest, ACallbackMayReleaseTheElementItWasCalledFor) {
    Handle* w = rec::MakeWidget("w");
    Elem(w, ELEM_SET_CALLBACK, W(ReleaseSelf), 0);
    EXPECT_EQ(Elem(w, ELEM_NOTIFY, EV_MOUSE_ENTER, 0), 0);
    EXPECT_THAT(Log().Lines({"CALLBACK", "FINISH", "ELEM_STATE_CHANGED"}),
                ElementsAre("w ELEM_STATE_CHANGED", "w CALLBACK 0x40000007 0", "w FINISH"));
}

TEST_F(ReentrancyTest, AStateHookMayReleaseTheElementBeforeItsCallbackIsCalled) {
    Handle* w = rec::MakeWidget("w");
    Elem(w, ELEM_SET_CALLBACK, W(rec::RecordingCallback), 0);
    rec::OnStateChanged(w, [](Handle* self) { KZRelease(self); });
    Elem(w, ELEM_NOTIFY, EV_FOCUS_GAINED, 0);
    // The notification finishes its steps on a live element; the release takes effect after.
    EXPECT_THAT(Log().Lines({"CALLBACK", "FINISH"}), ElementsAre("w CALLBACK 0x4000000f 0", "w FINISH"));
}

TEST_F(ReentrancyTest, AContainerThatReleasesItselfWhileAskedForTheScaleSurvivesTheStep) {
    // The scale step asks the container three things; the first answer gives up the last
    // reference to it.
    Handle* parent = rec::MakeWidget("parent", REC_TYPE_CONTAINER);
    KZSize design = {200, 100};
    Elem(parent, ELEM_SET_DESIGN_SIZE, 0, W(&design));
    Elem(parent, ELEM_PUT_SIZE, 0, W(&design));
    Handle* child = Element("child");
    KZSize childDesign = {20, 10};
    Elem(child, ELEM_SET_DESIGN_SIZE, 0, W(&childDesign));
    Elem(child, ELEM_ATTACH_TO, W(parent), CATA_POS_LAST);
    bool released = false;
    rec::SetHook(parent, [&released](Handle* self, uint32_t family, uint32_t selector, KZWord,
                                     KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_GET_DESIGN_ABS_POS && !released) {
            released = true;
            KZRelease(self);  // the only reference; the step still has two questions to ask
        }
        return false;
    });
    double scale[2] = {2.0, 2.0};
    Log().Clear();
    EXPECT_EQ(Elem(child, ELEM_APPLY_SCALE, W(scale), 0), 1);
    EXPECT_TRUE(released);
    EXPECT_EQ(Log().Count("parent FINISH"), 1) << "destroyed once the step let it go";
    EXPECT_EQ(Log().Lines({"ELEM_GET_DESIGN_ABS_POS", "ELEM_GET_DESIGN_SIZE", "ELEM_GET_SIZE", "FINISH"}),
              (std::vector<std::string>{"parent ELEM_GET_DESIGN_ABS_POS", "parent ELEM_GET_DESIGN_SIZE",
                                        "parent ELEM_GET_SIZE", "parent FINISH"}));
}

TEST_F(ReentrancyTest, ALosingHandlerMayReleaseTheElementBeingHidden) {
    Handle* w = rec::MakeWidget("w");
    Handle* child = Widget("child");
    rec::AddSubElement(w, child);
    Elem(w, ELEM_SHOW, 1);
    KZUISetGValue(GV_CAPTURE, W(w));
    KZUISetGValue(GV_FOCUS, W(w));
    rec::SetHook(w, [](Handle* self, uint32_t family, uint32_t selector, KZWord kind, KZWord,
                       KZWord* result) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && kind == EV_CAPTURE_LOST) {
            KZRelease(self);  // the only reference
            *result = 0;
            return true;
        }
        return false;
    });
    Log().Clear();
    Elem(w, ELEM_SHOW, 0);
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), 0);
    // The hide ran to its end (focus released, child suppressed, signal sent), then w went.
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY", "ELEM_SET_VISIBILITY", "ELEM_STATE_CHANGED", "FINISH"}),
                ElementsAre("w ELEM_NOTIFY 9 0", "w ELEM_NOTIFY 12 0", "w ELEM_STATE_CHANGED",
                            "child ELEM_SET_VISIBILITY 1", "child ELEM_STATE_CHANGED",
                            "w ELEM_STATE_CHANGED", "w FINISH"));
    EXPECT_EQ(Visibility(child), TRI_SUPPRESSED);
}

TEST_F(ReentrancyTest, AChildMayLeaveItsContainerWhileTheEnableCascadeReachesIt) {
    Handle* parent = Widget("parent");
    Handle* child = rec::MakeWidget("child");
    Handle* after = Widget("after");
    rec::AddSubElement(parent, child);
    rec::AddSubElement(parent, after);
    KZRelease(child);  // parent holds the only reference
    static Handle* container;
    container = parent;
    rec::SetHook(child, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_ENABLE) rec::DropSubElement(container, 0);
        return false;
    });
    Log().Clear();
    Elem(parent, ELEM_ENABLE, 1);
    EXPECT_THAT(Log().Lines({"FINISH"}), ElementsAre("child FINISH"));
    // The extra steps reached the child before it went, and the loop went on past it.
    EXPECT_THAT(Log().LinesOf("child"),
                ElementsAre("child ELEM_GET_ENABLE", "child ELEM_SET_ENABLE 2",
                            "child ELEM_COUNT_SUBELEMS", "child F20:5", "child ELEM_STATE_CHANGED",
                            "child ELEM_STATE_CHANGED", "child FINISH"));
    EXPECT_EQ(Enable(after), TRI_ON);
    EXPECT_EQ(Elem(parent, ELEM_GET_SUBELEM, 0), 0);
}

TEST_F(ReentrancyTest, AFocusLostHandlerMayHandTheFocusToASibling) {
    Handle* a = Widget("a");
    Handle* b = Widget("b");
    Elem(a, ELEM_SHOW, 1);
    KZUISetGValue(GV_FOCUS, W(a));
    static Handle* sibling;
    sibling = b;
    rec::SetHook(a, [](Handle*, uint32_t family, uint32_t selector, KZWord kind, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_NOTIFY && kind == EV_FOCUS_LOST && sibling) {
            Handle* to = sibling;
            sibling = nullptr;
            KZUISetGValue(GV_FOCUS, W(to));
        }
        return false;
    });
    Log().Clear();
    Elem(a, ELEM_SHOW, 0);
    // The release under way stores null after the hand-over it caused: a was told once that
    // it lost the focus, b that it gained it and then lost it, and the slot ends empty with
    // no flag left behind.
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), 0);
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}),
                ElementsAre("a ELEM_NOTIFY 12 0", "b ELEM_NOTIFY 15 0", "b ELEM_NOTIFY 12 0"));
    EXPECT_EQ(Flags(a) & EF_FOCUSED, 0u);
    EXPECT_EQ(Flags(b) & EF_FOCUSED, 0u);
}

TEST_F(ReentrancyTest, AnEnvironmentMarkThatReleasesTheElementIsSurvived) {
    // A sub-element whose ELEM_SET_ENV handler releases its container's only other holder
    // while the hand-down loop is still running over the container's children.
    Handle* w = rec::MakeWidget("w");
    Handle* first = Widget("first");
    Handle* second = Widget("second");
    rec::AddSubElement(w, first);
    rec::AddSubElement(w, second);
    static Handle* victim;
    victim = w;
    rec::SetHook(first, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_ENV && victim) {
            Handle* h = victim;
            victim = nullptr;
            KZRelease(h);
        }
        return false;
    });
    Handle* env = Env("env");
    Handle* word = env;
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_EQ(Elem(second, ELEM_GET_ENV), W(env)) << "the loop finished before w went";
    EXPECT_THAT(Log().Lines({"FINISH"}), ElementsAre("w FINISH"));
    (void)H;
}

}  // namespace
