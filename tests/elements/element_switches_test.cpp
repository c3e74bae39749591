// The two tri-state switches: the cascades down a tree, the slots given up before a switch
// leaves the on state, and the enable path's extra steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "elements/element.h"
#include "support/recording.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using rec::Log;

// Handles and struct addresses travel as plain words in message arguments and global slots, so the
// tests cast them here.
KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }

// root with sub-elements a and b; a with a1 and a2; b with b1.
class SwitchTest : public rec::RecordingTest {
protected:
    // The tree is complete before any switch is touched, and the log is cleared last so that the
    // messages sent while building it do not show up in a test's expected lines.
    void SetUp() override {
        RecordingTest::SetUp();
        root = Widget("root");
        a = Widget("a");
        b = Widget("b");
        a1 = Widget("a1");
        a2 = Widget("a2");
        b1 = Widget("b1");
        rec::AddSubElement(root, a);
        rec::AddSubElement(root, b);
        rec::AddSubElement(a, a1);
        rec::AddSubElement(a, a2);
        rec::AddSubElement(b, b1);
        // The order fixes the digit positions in Values: root, a, b, a1, a2, b1.
        all = {root, a, b, a1, a2, b1};
        Log().Clear();
    }
    // Joins one value per element in the order of all, so "202112" reads root 2, a 0, b 2, a1 1,
    // a2 1, b1 2. Digit positions hold only while the values are single characters; -1 takes two.
    std::string Values(int32_t (*get)(Handle*)) {
        std::string out;
        for (Handle* h : all) out += std::to_string(get(h));
        return out;
    }
    Handle *root, *a, *b, *a1, *a2, *b1;
    std::vector<Handle*> all;
};

// New elements start suppressed (1), not off (0), which is why one call on the root can turn on
// all six.
TEST_F(SwitchTest, ShowingTheRootShowsTheWholeTreeOfNewElements) {
    EXPECT_EQ(Elem(root, ELEM_SHOW, 1), 1);
    EXPECT_EQ(Values(Visibility), "222222");
    for (Handle* h : all) {
        // Compares the whole flag word, so showing must set the visible bit and leave the enabled
        // bit clear.
        EXPECT_EQ(Flags(h), EF_VISIBLE) << rec::Label(h);
        EXPECT_EQ(Elem(h, ELEM_IS_SHOWN), 1);
    }
    // Each element signals once, after its subtree has been switched.
    EXPECT_THAT(Log().Lines({"ELEM_STATE_CHANGED"}),
                ElementsAre("a1 ELEM_STATE_CHANGED", "a2 ELEM_STATE_CHANGED", "a ELEM_STATE_CHANGED",
                            "b1 ELEM_STATE_CHANGED", "b ELEM_STATE_CHANGED",
                            "root ELEM_STATE_CHANGED"));
}

TEST_F(SwitchTest, TheValueIsStoredBeforeTheChildrenAndTheFlagAfterThem) {
    // What a child's handler sees of its container, and what the container's own signal sees.
    static Handle* container;
    // Static, so that the capture-less watch lambda can still name it.
    container = root;
    auto watch = [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && (selector == ELEM_SET_VISIBILITY || selector == ELEM_SET_ENABLE)) {
            // Logs visibility, enable, then the flag word of the container. "21 0" means
            // visibility is already 2, enable still 1, and no flag is written yet.
            Log().Add("child", "SEES", std::to_string(Visibility(container)) + std::to_string(Enable(container)) +
                                           " " + std::to_string(Flags(container)), 0, 0);
        }
        return false;
    };
    rec::SetHook(a, watch);
    rec::SetHook(b, watch);
    rec::OnStateChanged(root, [](Handle* self) {
        Log().Add("root", "SIGNAL_SEES", std::to_string(Flags(self)), 0, 0);
    });
    Elem(root, ELEM_SHOW, 1);
    Elem(root, ELEM_ENABLE, 1);
    const std::string vis = std::to_string(EF_VISIBLE);
    const std::string both = std::to_string(EF_VISIBLE | EF_ENABLED);
    // Two SEES lines per pass, one each from a and b. In the enable pass they read 22 while the
    // flags still hold only EF_VISIBLE, and root's own signal then sees both bits, so the flag is
    // written between the last child and the signal.
    EXPECT_THAT(Log().Lines({"SEES", "SIGNAL_SEES"}),
                ElementsAre("child SEES 21 0", "child SEES 21 0", "root SIGNAL_SEES " + vis,
                            "child SEES 22 " + vis, "child SEES 22 " + vis,
                            "root SIGNAL_SEES " + both));
}

TEST_F(SwitchTest, AnElementSwitchedOffByItselfStopsTheCascade) {
    // Moves a from 1 to 0 before root is shown. The answer 1 reports that the value changed.
    EXPECT_EQ(Elem(a, ELEM_SET_VISIBILITY, TRI_OFF), 1);
    Log().Clear();
    Elem(root, ELEM_SHOW, 1);
    EXPECT_THAT(Log().LinesOf("a1"), IsEmpty()) << "nothing below a is visited";
    // Root asks a for its value, gets 0 and sends it no ELEM_SET_VISIBILITY. Overwriting that 0
    // would lose the fact that a was switched off on its own.
    EXPECT_THAT(Log().LinesOf("a"), ElementsAre("a ELEM_GET_VISIBILITY"));
    EXPECT_EQ(Values(Visibility), "202112");
}

// An element hidden directly goes to 0, while those below it go to 1. That difference lets a later
// show bring back the subtree without turning on elements that were switched off by themselves.
TEST_F(SwitchTest, HidingAShownContainerSuppressesItsSubtreeAndShowingRestoresIt) {
    Elem(root, ELEM_SHOW, 1);
    EXPECT_EQ(Elem(a, ELEM_SHOW, 0), 1);
    EXPECT_EQ(Values(Visibility), "202112");
    EXPECT_EQ(Flags(a1), 0u);
    EXPECT_EQ(Elem(a, ELEM_SHOW, 1), 1);
    EXPECT_EQ(Values(Visibility), "222222");
    Elem(root, ELEM_SHOW, 0);
    // Root alone is 0. Even a, which was hidden directly earlier, is now merely suppressed,
    // because showing it again put it back to 2.
    EXPECT_EQ(Values(Visibility), "011111");
}

TEST_F(SwitchTest, UnchangedValuesSendNothing) {
    // The set selectors answer 0 when the value is already the one asked for. ELEM_SHOW and
    // ELEM_ENABLE below answer 1 even when nothing changes.
    EXPECT_EQ(Elem(root, ELEM_SET_VISIBILITY, TRI_SUPPRESSED), 0);
    EXPECT_EQ(Elem(root, ELEM_SET_ENABLE, TRI_SUPPRESSED), 0);
    Elem(root, ELEM_SHOW, 1);
    Elem(root, ELEM_ENABLE, 1);
    Log().Clear();
    EXPECT_EQ(Elem(root, ELEM_SHOW, 5), 1) << "any nonzero a shows";
    EXPECT_EQ(Elem(root, ELEM_ENABLE, 1), 1);
    EXPECT_EQ(Elem(root, ELEM_SET_VISIBILITY, TRI_ON), 0);
    // The missing ELEM_GET lines show that an unchanged value ends the step before the children
    // are asked, not just before the signal.
    EXPECT_THAT(Log().Lines({"ELEM_STATE_CHANGED", "ELEM_GET_VISIBILITY", "ELEM_GET_ENABLE"}), IsEmpty());
}

TEST_F(SwitchTest, ValuesOutsideTheThreeStatesAreStoredCountAsOffAndAreNotPassedDown) {
    Elem(root, ELEM_SHOW, 1);
    Log().Clear();
    // Going from 2 to 7 counts as a change, so the answer is 1 and root loses its visible flag,
    // yet the children keep their 2 because no cascade runs.
    EXPECT_EQ(Elem(root, ELEM_SET_VISIBILITY, 7), 1);
    EXPECT_EQ(Visibility(root), 7);
    EXPECT_EQ(Elem(root, ELEM_IS_SHOWN), 0);
    EXPECT_EQ(Flags(root), 0u);
    EXPECT_EQ(Values(Visibility), "722222");
    EXPECT_THAT(Log().Lines({"ELEM_SET_VISIBILITY"}), ElementsAre("root ELEM_SET_VISIBILITY 7"));
    EXPECT_EQ(Elem(root, ELEM_SET_VISIBILITY, -1), 1);
    EXPECT_EQ(Visibility(root), -1);
    // Root's -1 takes two characters, giving "-122222", so the first two are cut off to leave the
    // five descendants.
    EXPECT_EQ(Values(Visibility).substr(2), "22222");
}

// A direct show acts on the element alone: a1 goes to 2 without consulting a, and a stays at 1.
TEST_F(SwitchTest, ShowingSwitchesAnElementOnInsideAContainerThatIsNotOn) {
    EXPECT_EQ(Elem(a1, ELEM_SHOW, 1), 1);
    EXPECT_EQ(Visibility(a1), TRI_ON);
    EXPECT_EQ(Visibility(a), TRI_SUPPRESSED);
}

// One signal comes from b1 handling ELEM_SET_ENABLE itself, the other from the extra step that b's
// enable pass performs on each child. Both arrive before b's own signal.
TEST_F(SwitchTest, DisablingAContainerSignalsItsEnabledChildTwice) {
    Elem(root, ELEM_ENABLE, 1);
    EXPECT_EQ(Values(Enable), "222222");
    for (Handle* h : all) EXPECT_EQ(Flags(h), EF_ENABLED);
    Log().Clear();
    EXPECT_EQ(Elem(b, ELEM_ENABLE, 0), 1);
    EXPECT_EQ(Enable(b), TRI_OFF);
    EXPECT_EQ(Enable(b1), TRI_SUPPRESSED);
    EXPECT_EQ(Flags(b1), 0u);
    EXPECT_THAT(Log().Lines({"ELEM_SET_ENABLE", "ELEM_STATE_CHANGED"}),
                ElementsAre("b1 ELEM_SET_ENABLE 1", "b1 ELEM_STATE_CHANGED",
                            "b1 ELEM_STATE_CHANGED", "b ELEM_STATE_CHANGED"));
}

// The counterpart for visibility: b1 goes from 2 to 1 and signals once, since the visibility pass
// has no extra step for the child.
TEST_F(SwitchTest, VisibilityHasNoSecondSignal) {
    Elem(root, ELEM_SHOW, 1);
    Log().Clear();
    Elem(b, ELEM_SHOW, 0);
    EXPECT_EQ(Log().Count("b1 ELEM_STATE_CHANGED"), 1);
}

TEST_F(SwitchTest, EnabledFlagFollowsTheContainerEvenWhenTheChildAnswersItself) {
    // b swallows ELEM_SET_ENABLE: its value stays, its flag follows what it was sent.
    rec::SetHook(b, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord,
                       KZWord* result) {
        if (family != FAM_ELEM) return false;
        if (selector == ELEM_STATE_CHANGED) {
            // Reads the flags at the moment of the signal, which proves the container wrote the
            // bit before sending it.
            Log().Add("b", "FLAGS_SEEN", std::to_string(Flags(self)), 0, 0);
            return false;
        }
        if (selector != ELEM_SET_ENABLE) return false;
        *result = 1;
        // Returning true makes the hook's result the answer and keeps the message from b's own
        // handler, so b neither stores the value nor cascades. Returning false lets the message
        // through.
        return true;
    });
    Elem(root, ELEM_ENABLE, 1);
    EXPECT_THAT(Log().Lines({"FLAGS_SEEN"}), ElementsAre("b FLAGS_SEEN " + std::to_string(EF_ENABLED)))
        << "written before the extra signal";
    // The value stays 1 because b never handled the message, while the flag is set because root
    // sent 2. Value and flag can therefore disagree for a child that answers for itself.
    EXPECT_EQ(Enable(b), TRI_SUPPRESSED);
    EXPECT_EQ(Flags(b), EF_ENABLED);
    EXPECT_EQ(Enable(b1), TRI_SUPPRESSED) << "b's own cascade never ran";
    EXPECT_EQ(Log().Count("b ELEM_STATE_CHANGED"), 1) << "only the extra signal";
}

// A child that is not an element but answers the switch selectors as if it were one.
struct ForeignData {
    uint32_t words[8];
};
// Registration and the data lookup both use this descriptor's address, so it lives at file scope.
ClassDesc gForeignDesc;
// Answers suppressed to ELEM_GET_ENABLE so that the enable pass treats the object as a child to
// switch on. Other selectors get 0, and each call is logged under the object's label first.
KZWord KZ_CALL ForeignProc(Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord) {
    rec::Log().Add(rec::Label(self), rec::ElemSelectorName(selector), "", 0, 0);
    if (family == FAM_ELEM && selector == ELEM_GET_ENABLE) return TRI_SUPPRESSED;
    return 0;
}

TEST_F(SwitchTest, EnablePassWritesNoFlagIntoAChildWithoutElementData) {
    gForeignDesc = ClassDesc{nullptr, 0, 0, 0, sizeof(ForeignData), nullptr, nullptr, nullptr,
                             ForeignProc, nullptr};
    const KZTypeId foreignType = KZ_FOURCC('f', 'o', 'r', 'n');
    ASSERT_EQ(RegisterCKZClass(foreignType, TYPE_ROOT, &gForeignDesc), 1);
    Handle* foreign = KZCreateObj(foreignType);
    ASSERT_NE(foreign, nullptr);
    rec::SetLabel(foreign, "foreign");
    auto* data = static_cast<ForeignData*>(CKZGetObjDataC(&gForeignDesc, foreign));
    // A known pattern goes in before the pass, so a flag update that alters the object's own data
    // is caught by the comparison at the end.
    for (uint32_t& word : data->words) word = 0xA5A5A5A5u;
    rec::AddSubElement(b, foreign);
    Log().Clear();

    // The foreign child gets the same three messages as a real element, including the extra
    // signal; only the flag write has to be left out.
    Elem(b, ELEM_ENABLE, 1);
    EXPECT_THAT(Log().LinesOf("foreign"),
                ElementsAre("foreign ELEM_GET_ENABLE", "foreign ELEM_SET_ENABLE",
                            "foreign ELEM_STATE_CHANGED"));
    for (uint32_t word : data->words) EXPECT_EQ(word, 0xA5A5A5A5u);
    KZRelease(foreign);  // b keeps its own reference until it is finished
    UnregisterCKZClass(foreignType);
}

// ---- the children loops: sub-elements first, then catalog children ----

// w, a container widget, has sub-elements s0, (null), s1 and catalog children c0, c1.
class ChildrenTest : public rec::RecordingTest {
protected:
    // The null sits between s0 and s1, so a loop that stopped at the first empty entry would miss
    // s1. The two catalog children give the second loop more than one index to walk.
    void SetUp() override {
        RecordingTest::SetUp();
        w = Widget("w", REC_TYPE_CONTAINER);
        s0 = Widget("s0");
        s1 = Widget("s1");
        c0 = Widget("c0");
        c1 = Widget("c1");
        rec::AddSubElement(w, s0);
        rec::AddSubElement(w, nullptr);
        rec::AddSubElement(w, s1);
        Attach(c0, w);
        Attach(c1, w);
        Log().Clear();
    }
    // The indices w was asked for with CATA_GET, in order.
    std::vector<KZWord> CatalogIndicesAsked() {
        // Returns the raw index argument of each request, so a test can check both the order and
        // where the loop ended.
        std::vector<KZWord> out;
        for (const rec::Entry& e : Log().Entries()) {
            if (e.who == "w" && e.what == "F20:6") out.push_back(e.a);
        }
        return out;
    }
    Handle *w, *s0, *s1, *c0, *c1;
};

TEST_F(ChildrenTest, EverySwitchVisitsSubElementsThenCatalogChildrenAskingEachCountOnce) {
    struct Case {
        const char* name;
        uint32_t selector;
        const char* sent;  // what each child is sent
    } cases[] = {
        {"show", ELEM_SHOW, "ELEM_SET_VISIBILITY"},
        {"enable", ELEM_ENABLE, "ELEM_SET_ENABLE"},
    };
    for (const Case& c : cases) {
        // Cleared for each case because the counts below must cover one switch only.
        Log().Clear();
        EXPECT_EQ(Elem(w, c.selector, 1), 1) << c.name;
        const std::string sent = std::string(" ") + c.sent + " 2";
        // s1 follows s0 directly, so the null entry at index 1 was passed over without ending the
        // loop. Nothing is listed for w, as the switch acts on it without sending it the set
        // message.
        EXPECT_THAT(Log().Lines({c.sent}),
                    ElementsAre("s0" + sent, "s1" + sent, "c0" + sent, "c1" + sent))
            << c.name;
        EXPECT_EQ(Log().Count("w ELEM_COUNT_SUBELEMS"), 1) << c.name;
        EXPECT_EQ(Log().Count("w F20:5"), 1) << c.name << ": CATA_COUNT";
        EXPECT_EQ(Log().Count("w ELEM_GET_SUBELEM 1"), 1) << c.name << ": the null entry is asked";
    }
}

TEST_F(ChildrenTest, TheEnvironmentHandDownVisitsSubElementsThenCatalogChildren) {
    Handle* env = Env("env");
    Handle* word = env;
    // The handle is passed through the address of a variable, not directly, so word must stay
    // alive for the call.
    EXPECT_EQ(Elem(w, ELEM_SET_ENV, 0, W(&word)), 1);
    EXPECT_THAT(Log().Lines({"ELEM_SET_ENV"}),
                ElementsAre("w ELEM_SET_ENV env", "s0 ELEM_SET_ENV env", "s1 ELEM_SET_ENV env",
                            "c0 ELEM_SET_ENV env", "c1 ELEM_SET_ENV env"));
    EXPECT_EQ(Log().Count("w ELEM_COUNT_SUBELEMS"), 1);
    EXPECT_EQ(Log().Count("w F20:5"), 1);
    word = nullptr;  // the stand-in goes first at the end and does not take itself away
    Elem(w, ELEM_SET_ENV, 0, W(&word));
}

TEST_F(ChildrenTest, ChildrenAddedOrRemovedDuringTheLoopDoNotChangeItsBound) {
    // c0's handler removes c1 and adds a fresh child: the loop still asks for index 1 (now the
    // fresh child, since the count was taken before), and never for index 2.
    static Handle* container;
    static Handle* removed;
    static Handle* added;
    container = w;
    removed = c1;
    added = Widget("added");
    rec::SetHook(c0, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_VISIBILITY && removed) {
            Handle* r = removed;
            // Cleared before the tree is changed, so the handler does its work once even if it is
            // entered again.
            removed = nullptr;
            // The catalog goes from c0, c1 to c0, c1, added and then to c0, added. The new child
            // slides from index 2 to index 1, inside the bound of 2 taken earlier.
            Attach(added, container);
            KZInterface(r, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    Log().Clear();
    Elem(w, ELEM_SHOW, 1);
    EXPECT_THAT(CatalogIndicesAsked(), ElementsAre(0, 1));
    EXPECT_EQ(Visibility(c1), TRI_SUPPRESSED) << "taken out before its turn";
    EXPECT_EQ(Visibility(added), TRI_ON) << "it moved into index 1";
}

TEST_F(ChildrenTest, ACatalogChildTakenOutDuringTheLoopLeavesANullThatIsSkipped) {
    static Handle* container;
    container = w;
    rec::SetHook(c0, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_ENABLE) {
            // Runs while c0 is being switched, so the loop has already counted two children.
            // Detaching the one at index 1 leaves nothing there when the loop asks for it next.
            Handle* next = reinterpret_cast<Handle*>(KZInterface(container, FAM_CATA, CATA_GET, 1, 0));
            if (next) KZInterface(next, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    Log().Clear();
    EXPECT_EQ(Elem(w, ELEM_ENABLE, 1), 1);
    EXPECT_EQ(Log().Count("c1 ELEM_GET_ENABLE"), 0) << "index 1 answered null and was skipped";
    EXPECT_EQ(Enable(c1), TRI_SUPPRESSED);
    EXPECT_EQ(Flags(c1), 0u);
}

// ---- slots given up when a switch leaves the on state ----

class SlotReleaseTest : public SwitchTest {
protected:
    // The order matters: the tree is shown and enabled first, so a is at 2 for both switches when
    // it receives the slots. The hook goes in after the slots are filled, and the log is cleared
    // last.
    void SetUp() override {
        SwitchTest::SetUp();
        env = Env("env");
        Handle* word = env;
        Elem(root, ELEM_SET_ENV, 0, W(&word));
        Elem(root, ELEM_SHOW, 1);
        Elem(root, ELEM_ENABLE, 1);
        KZUISetCallBack(rec::RecordingSlotCallback);
        // a holds every element slot; what it sees of its switches while it is told is logged.
        KZUISetGValue(GV_CAPTURE, W(a));
        KZUISetGValue(GV_HOVER, W(a));
        KZUISetGValue(GV_FOCUS, W(a));
        KZUISetGValue(GV_SLOT6, W(a));
        rec::SetHook(a, [](Handle* self, uint32_t family, uint32_t selector, KZWord kind, KZWord,
                           KZWord*) {
            if (family == FAM_ELEM && selector == ELEM_NOTIFY) {
                // Two digits, visibility then enable, so "22" means a was told of the loss before
                // either value changed. The hook returns false, so a still handles the
                // notification itself.
                Log().Add("a", "SEES", std::to_string(Visibility(self)) + std::to_string(Enable(self)),
                          kind, 0);
            }
            return false;
        });
        Log().Clear();
    }
    Handle* env;
};

TEST_F(SlotReleaseTest, HidingReleasesEverySlotWhileStillShown) {
    EXPECT_EQ(Flags(a) & (EF_CAPTURED | EF_FOCUSED), EF_CAPTURED | EF_FOCUSED);
    Elem(a, ELEM_SHOW, 0);
    // Capture, hover and focus are given up in that order, each with a notification, and all
    // before the children are suppressed. GV_SLOT6 is emptied without one. SLOT_CB is in the
    // filter but not in the expected lines, so the slot callback must stay silent too.
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY", "SEES", "SLOT_CB", "ELEM_SET_VISIBILITY"}),
                ElementsAre("a ELEM_NOTIFY 9 0", "a SEES 22", "a ELEM_NOTIFY 8 0", "a SEES 22",
                            "a ELEM_NOTIFY 12 0", "a SEES 22", "a1 ELEM_SET_VISIBILITY 1",
                            "a2 ELEM_SET_VISIBILITY 1"));
    for (int32_t slot : {GV_CAPTURE, GV_HOVER, GV_FOCUS, GV_SLOT6}) EXPECT_EQ(KZUIGetGValue(slot), 0);
    EXPECT_EQ(Flags(a) & (EF_CAPTURED | EF_FOCUSED | EF_HOVER), 0u);
}

TEST_F(SlotReleaseTest, DisablingReleasesEverySlotWhileStillEnabled) {
    Elem(a, ELEM_SET_ENABLE, TRI_OFF);
    // Three lines for four slots, since emptying GV_SLOT6 sends a no notification.
    EXPECT_THAT(Log().Lines({"SEES"}), ElementsAre("a SEES 22", "a SEES 22", "a SEES 22"));
    for (int32_t slot : {GV_CAPTURE, GV_HOVER, GV_FOCUS, GV_SLOT6}) EXPECT_EQ(KZUIGetGValue(slot), 0);
}

TEST_F(SlotReleaseTest, AContainerLeavingTheOnStateReleasesItsChildsSlotsThroughTheCascade) {
    Elem(root, ELEM_SHOW, 0);  // a goes from 2 to 1 through its own ApplyVisibility
    EXPECT_EQ(KZUIGetGValue(GV_CAPTURE), 0);
    EXPECT_EQ(Visibility(a), TRI_SUPPRESSED);
}

TEST_F(SlotReleaseTest, AnElementThatIsNotOnKeepsItsSlots) {
    // b1 at 1 (b switched off), holding the focus: switching it to 0 leaves the slot alone.
    Elem(b, ELEM_SHOW, 0);
    KZUISetGValue(GV_FOCUS, W(b1));
    Log().Clear();
    Elem(b1, ELEM_SET_VISIBILITY, TRI_OFF);
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), W(b1));
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}), IsEmpty());
}

TEST_F(SlotReleaseTest, OnlyTheSlotsHoldingTheElementAreTouched) {
    // Moving the hover to b happens before the log is cleared, so only the notifications caused by
    // hiding a remain: 9 for the capture and 12 for the focus, with no 8 for the hover.
    KZUISetGValue(GV_HOVER, W(b));
    Log().Clear();
    Elem(a, ELEM_SHOW, 0);
    EXPECT_EQ(KZUIGetGValue(GV_HOVER), W(b));
    EXPECT_THAT(Log().Lines({"ELEM_NOTIFY"}), ElementsAre("a ELEM_NOTIFY 9 0", "a ELEM_NOTIFY 12 0"));
}

// ---- destruction ----

TEST_F(SwitchTest, DestructionEmptiesTheSlotsWithoutTellingAnyone) {
    // Made with MakeWidget so that the test holds the only reference and KZRelease below really
    // finishes it.
    Handle* gone = rec::MakeWidget("gone");
    KZUISetCallBack(rec::RecordingSlotCallback);
    KZUISetGValue(GV_CAPTURE, W(gone));
    KZUISetGValue(GV_HOVER, W(gone));
    KZUISetGValue(GV_FOCUS, W(gone));
    KZUISetGValue(GV_SLOT6, W(gone));
    KZUISetGValue(GV_SLOT5, W(gone));  // not an element slot: the host's business
    Log().Clear();
    KZRelease(gone);
    // No filter here: the whole log must be the one FINISH line, so neither a notification nor the
    // slot callback may run during destruction.
    EXPECT_THAT(Log().Lines(), ElementsAre("gone FINISH"));
    for (int32_t slot : {GV_CAPTURE, GV_HOVER, GV_FOCUS, GV_SLOT6}) EXPECT_EQ(KZUIGetGValue(slot), 0);
    // The slot still holds the old address, which is compared as a number and not used as a
    // handle.
    EXPECT_EQ(KZUIGetGValue(GV_SLOT5), W(gone));
    rec::ForgetLabel(gone);
    // The callback is removed before slot 5 is emptied, so that cleanup cannot reach it.
    KZUISetCallBack(nullptr);
    KZUISetGValue(GV_SLOT5, 0);
}

// Destruction must compare each slot with the dying element before emptying it; here the focus
// belongs to a and stays.
TEST_F(SwitchTest, DestructionLeavesSlotsHeldByOthers) {
    Handle* gone = rec::MakeWidget("gone");
    KZUISetGValue(GV_FOCUS, W(a));
    KZRelease(gone);
    EXPECT_EQ(KZUIGetGValue(GV_FOCUS), W(a));
}

TEST_F(SwitchTest, UnrelatedFlagBitsSurviveEveryStep) {
    // A bit outside the ones these steps manage; a step that assigned the flag word instead of
    // changing its own bit would wipe it.
    OwnElementData(a)->flags |= 0x40000u;
    Elem(root, ELEM_SHOW, 1);
    Elem(root, ELEM_ENABLE, 1);
    // Sent straight to a without storing a in GV_FOCUS. When root is disabled next, no slot holds
    // a, so no loss is sent and EF_FOCUSED remains.
    Elem(a, ELEM_NOTIFY, EV_FOCUS_GAINED, 0);
    Elem(root, ELEM_ENABLE, 0);
    Elem(a, ELEM_TIMER_ON);
    Elem(a, ELEM_TIMER_OFF);
    // Enabling set a bit that disabling cleared again, and the timer pair leaves nothing behind,
    // so what remains is the foreign bit, visible and focused.
    EXPECT_EQ(Flags(a), 0x40000u | EF_VISIBLE | EF_FOCUSED);
}

}  // namespace
