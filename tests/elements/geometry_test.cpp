// Element geometry through messages: reading, moving, resizing, anchoring, invalidation,
// clipping and hit testing, with recording widgets, attached objects and an environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/geometry_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using geo::Data;

// These cases share no tree; each builds its own element, so a check can name exact values without
// depending on another case.
class ElementGeometry : public geo::GeometryTest {};

TEST_F(ElementGeometry, GettersAnswerAsTheTableSaysAndToleratePermittedNulls) {
    Handle* e = Element("e");
    SetRect(e, 1, 2, 3, 4);
    SetDesign(e, 5, 6, 7, 8);
    // The value is written straight into the field and matches neither pos (1,2) nor designPos
    // (5,6). The answer "9,10" further down therefore shows that ELEM_GET_DESIGN_ABS_POS reads the
    // cached field and does not add anything up.
    Data(e)->cachedAbsPos = KZPoint{9, 10};
    KZPoint p{};
    KZSize s{};
    EXPECT_EQ(Elem(e, ELEM_GET_POS, 0, W(&p)), 1);
    EXPECT_EQ(At(p), "1,2");
    EXPECT_EQ(Elem(e, ELEM_GET_SIZE, 0, W(&s)), 1);
    EXPECT_EQ(s.cx, 3);
    EXPECT_EQ(Elem(e, ELEM_GET_DESIGN_POS, 0, W(&p)), 1);
    EXPECT_EQ(At(p), "5,6");
    EXPECT_EQ(Elem(e, ELEM_GET_DESIGN_SIZE, 0, W(&s)), 1);
    EXPECT_EQ(s.cy, 8);
    EXPECT_EQ(Elem(e, ELEM_GET_DESIGN_ABS_POS, 0, W(&p)), 1);
    EXPECT_EQ(At(p), "9,10");

    // Null out pointers: the plain getters still answer 1, the others 0.
    EXPECT_EQ(Elem(e, ELEM_GET_POS), 1);
    EXPECT_EQ(Elem(e, ELEM_GET_SIZE), 1);
    for (uint32_t sel : {ELEM_GET_ABS_POS, ELEM_GET_DESIGN_SIZE, ELEM_SET_DESIGN_SIZE, ELEM_GET_DESIGN_POS,
                         ELEM_SET_DESIGN_POS, ELEM_GET_DESIGN_ABS_POS, ELEM_GET_ROOT_SCALE, ELEM_PUT_POS,
                         ELEM_STRETCH}) {
        EXPECT_EQ(Elem(e, sel), 0) << rec::ElemSelectorName(sel);
    }
    // Kept out of the loop above because this selector answers 0 for a valid size too, as the deep
    // size test in the Moving group shows. Its 0 says nothing about whether the pointer was
    // accepted.
    EXPECT_EQ(Elem(e, ELEM_PUT_SIZE_DEEP), 0);
    for (uint32_t sel : {ELEM_PUT_SIZE, ELEM_MOVE, ELEM_RESIZE, ELEM_OFFSET, ELEM_OFFSET_ATTACHED,
                         ELEM_OFFSET_DEEP, ELEM_SET_BOUNDS}) {
        EXPECT_EQ(Elem(e, sel), 1) << rec::ElemSelectorName(sel);
    }
    // The answer 1 to a null pointer means the message was handled, not that something was
    // applied: position and size still hold what SetRect stored at the start.
    EXPECT_EQ(At(Data(e)->pos), "1,2");
    EXPECT_EQ(Size(e), "3,4");
}

TEST_F(ElementGeometry, DesignValuesAreStoredAndOnlyPlacedObjectsHearOfANewDesignSize) {
    Handle* w = Node("w", nullptr, 0, 0, 10, 10);
    // The last argument is the object's kind. Across these tests kind 0 hears offsets, kind 1
    // hears resizes, and kind 2 hears clips and design sizes, so k0 is here to show that it stays
    // silent.
    Object("k0", w, 0);
    Object("k2", w, 2);
    const KZPoint dp{3, 4};
    EXPECT_EQ(Elem(w, ELEM_SET_DESIGN_POS, 0, W(&dp)), 1);
    EXPECT_EQ(At(Data(w)->designPos), "3,4");
    // Node has already given the element a 10 x 10 design size, so this message changes nothing
    // and must not reach k2. Without that check, setting the same size again would notify placed
    // objects.
    const KZSize same{10, 10};
    EXPECT_EQ(Elem(w, ELEM_SET_DESIGN_SIZE, 0, W(&same)), 1);
    EXPECT_THAT(Outside(), IsEmpty());
    const KZSize ds{30, 40};
    EXPECT_EQ(Elem(w, ELEM_SET_DESIGN_SIZE, 0, W(&ds)), 1);
    EXPECT_THAT(Outside(), ElementsAre("k2 ATT_SET_DESIGN_SIZE 30,40"));
    EXPECT_EQ(Size(w), "10,10") << "nothing is laid out again";
}

TEST_F(ElementGeometry, AbsolutePositionAddsEveryAncestorsAnswer) {
    Handle* root = Node("root", nullptr, 100, 50, 500, 500);
    Handle* mid = Node("mid", root, 20, 10, 100, 100);
    Handle* leaf = Node("leaf", mid, 3, 4, 5, 5);
    // Drops whatever was logged while the tree was built, since the check below compares the
    // complete list of lines.
    rec::Log().Clear();
    KZPoint p{};
    EXPECT_EQ(Elem(leaf, ELEM_GET_ABS_POS, 0, W(&p)), 1);
    // x is 3 + 20 + 100 = 123 and y is 4 + 10 + 50 = 64.
    EXPECT_EQ(At(p), "123,64");
    // The element's own pos is read directly; each ancestor is asked for its pos, then its parent.
    EXPECT_THAT(rec::Log().Lines(), ElementsAre("leaf ELEM_GET_ABS_POS", "mid ELEM_GET_POS", "mid ELEM_GET_PARENT",
                                                "root ELEM_GET_POS", "root ELEM_GET_PARENT"));
}

TEST_F(ElementGeometry, InvalidateReachesTheEnvironmentOnlyWhenThereIsOne) {
    Handle* e = Element("e");
    SetRect(e, 10, 20, 30, 40);
    // Sent before an environment exists: it still answers 0 and must leave no line, which the
    // two-entry list at the end confirms.
    EXPECT_EQ(Elem(e, ELEM_INVALIDATE), 0);
    Data(e)->env = Env("E");
    EXPECT_EQ(Elem(e, ELEM_INVALIDATE), 0);
    const KZRect r{1, 2, 3, 4};
    EXPECT_EQ(Elem(e, ELEM_INVALIDATE, 0, W(&r)), 0);
    // Without a rectangle the element's own one is sent as edges, not as a size: 10 + 30 = 40 and
    // 20 + 40 = 60. A given rectangle goes through as it is, even though 1,2,3,4 lies wholly
    // outside the element.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_INVALIDATE 10,20,40,60", "E ENV_INVALIDATE 1,2,3,4"));
}

// ---- moving ---------------------------------------------------------------------------------

class Moving : public geo::GeometryTest {
protected:
    // Builds root > box > (a, b > b1). The environment hangs on root alone, so a message from box
    // has to climb to find it. The log is cleared last so that the tests see just their own
    // messages.
    void SetUp() override {
        geo::GeometryTest::SetUp();
        root = Node("root", nullptr, 0, 0, 1000, 1000);
        Data(root)->env = Env("E");
        box = Node("box", root, 100, 50, 200, 100);
        Object("boxO", box, 0);
        Object("boxK1", box, 1);
        a = Node("a", box, 10, 10, 20, 20);
        Object("aO", a, 0);
        b = Node("b", box, 30, 30, 20, 20);
        Object("bO", b, 0);
        b1 = Node("b1", b, 1, 1, 5, 5);
        Object("b1O", b1, 0);
        rec::Log().Clear();
    }
    Handle *root = nullptr, *box = nullptr, *a = nullptr, *b = nullptr, *b1 = nullptr;
};

TEST_F(Moving, PutPosMarksInvalidatesOldAndNewAndMovesOnlyItsOwnDrawables) {
    // A nonzero cache on root, whose own pos is 0,0, makes it visible which of the two the new
    // cached position is based on.
    Data(root)->cachedAbsPos = KZPoint{7, 8};
    const KZPoint p{110, 55};
    EXPECT_EQ(Elem(box, ELEM_PUT_POS, 0, W(&p)), 1);
    // The order matters: the old rectangle has to be invalidated before pos changes, and the new
    // one after it. The drawable gets the difference, 110 - 100 = 10 and 55 - 50 = 5, not the new
    // position.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_MARK_REDRAW", "E ENV_INVALIDATE 100,50,300,150",
                                       "boxO ATT_OFFSET 10,5", "E ENV_INVALIDATE 110,55,310,155"));
    EXPECT_EQ(Pos(box), "110,55");
    EXPECT_EQ(Cached(box), "117,63") << "the new pos plus the parent's cachedAbsPos";
    // Storing a position does not travel down the tree. Shifting the drawables of sub-elements is
    // the extra work that ELEM_MOVE does in the next tests.
    EXPECT_EQ(rec::Log().Count("a ELEM_OFFSET 10,5"), 0);
}

TEST_F(Moving, PutPosWithoutAPointOnlyMarksTheEnvironment) {
    EXPECT_EQ(Elem(box, ELEM_PUT_POS), 0);
    // The redraw mark is sent before the point is looked at, so a null point still has this one
    // effect although the answer is 0.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_MARK_REDRAW"));
}

TEST_F(Moving, PutPosWithoutAParentCachesThePositionAlone) {
    const KZPoint p{4, 5};
    EXPECT_EQ(Elem(root, ELEM_PUT_POS, 0, W(&p)), 1);
    EXPECT_EQ(Cached(root), "4,5");
}

TEST_F(Moving, MoveShiftsEveryDrawableOfTheSubtreeWhileChildPositionsStay) {
    const KZPoint p{110, 55};
    EXPECT_EQ(Elem(box, ELEM_MOVE, 0, W(&p)), 1);
    // Drawables are reached depth first: box's own, then a's, then b's, then those of b1 inside b.
    // The sized object boxK1 does not appear because offsets go to kind 0.
    EXPECT_THAT(rec::Log().Lines({"ATT_OFFSET"}),
                ElementsAre("boxO ATT_OFFSET 10,5", "aO ATT_OFFSET 10,5", "bO ATT_OFFSET 10,5",
                            "b1O ATT_OFFSET 10,5"));
    EXPECT_EQ(rec::Log().Count("a ELEM_OFFSET 10,5"), 1);
    EXPECT_EQ(rec::Log().Count("b ELEM_OFFSET 10,5"), 1);
    EXPECT_EQ(rec::Log().Count("b1 ELEM_OFFSET 10,5"), 1);
    EXPECT_EQ(rec::Log().Count("E ENV_INVALIDATE 100,50,300,150"), 1);
    EXPECT_EQ(rec::Log().Count("E ENV_INVALIDATE 110,55,310,155"), 1);
    EXPECT_EQ(Pos(box), "110,55");
    // Child positions are relative to the parent, so they must stay put when the container moves.
    // Shifting them as well would count the move twice in an absolute position.
    EXPECT_EQ(Pos(a), "10,10");
    EXPECT_EQ(Pos(b1), "1,1");
    KZPoint abs{};
    Elem(b1, ELEM_GET_ABS_POS, 0, W(&abs));
    // Summed from the live positions: 1 + 30 + 110 = 141 and 1 + 30 + 55 = 86.
    EXPECT_EQ(At(abs), "141,86");
}

TEST_F(Moving, MoveToTheCurrentPositionDoesNothing) {
    const KZPoint p{100, 50};
    EXPECT_EQ(Elem(box, ELEM_MOVE, 0, W(&p)), 1);
    // The incoming message is the whole log: an unchanged position is caught before any redraw
    // mark, invalidation or offset is sent.
    EXPECT_THAT(rec::Log().Lines(), ElementsAre("box ELEM_MOVE 100,50"));
}

TEST_F(Moving, AContainerMoveLeavesTheCachedPositionsInsideItBehind) {
    const KZPoint boxAt{100, 50}, aAt{10, 10};
    // Both messages store the current position again, purely to fill the caches: box gets 100,50
    // and a gets 100 + 10, 50 + 10 = 110,60.
    Elem(box, ELEM_PUT_POS, 0, W(&boxAt));
    Elem(a, ELEM_PUT_POS, 0, W(&aAt));
    const KZPoint moved{300, 200};
    Elem(box, ELEM_MOVE, 0, W(&moved));
    KZPoint cached{};
    EXPECT_EQ(Elem(box, ELEM_GET_DESIGN_ABS_POS, 0, W(&cached)), 1);
    EXPECT_EQ(At(cached), "300,200");
    // The move refreshed box's cache but not a's, which would be 310,210 if derived from the new
    // place. Code that needs the current position of a nested element should ask for
    // ELEM_GET_ABS_POS, which adds up the live values.
    EXPECT_EQ(Elem(a, ELEM_GET_DESIGN_ABS_POS, 0, W(&cached)), 1);
    EXPECT_EQ(At(cached), "110,60") << "the child's old absolute position";
}

TEST_F(Moving, OffsetPassesTheDeltaThroughTheSubtreeWithoutMovingAnyone) {
    const KZPoint d{-3, 4};
    EXPECT_EQ(Elem(box, ELEM_OFFSET, 9, W(&d)), 1);
    // The element's own step keeps a; the children get a = 0.
    EXPECT_EQ(rec::Log().Count("box ELEM_OFFSET_ATTACHED -3,4"), 1);
    // Entry 0 is the ELEM_OFFSET sent above, so entry 1 is box's own attached step. The index
    // relies on that step running before the children are visited.
    EXPECT_EQ(rec::Log().Entries()[1].a, 9);
    EXPECT_THAT(rec::Log().Lines({"ATT_OFFSET"}),
                ElementsAre("boxO ATT_OFFSET -3,4", "aO ATT_OFFSET -3,4", "bO ATT_OFFSET -3,4",
                            "b1O ATT_OFFSET -3,4"));
    EXPECT_EQ(Pos(box), "100,50");
    // An offset carries a delta to drawables and nothing more. The caller is responsible for
    // changing pos and for invalidating, as ELEM_MOVE does.
    EXPECT_THAT(rec::Log().Lines({"ENV_INVALIDATE", "ENV_MARK_REDRAW"}), IsEmpty());
}

TEST_F(Moving, OffsetDeepSendsDirectlyAndVisitsSubElementsOnly) {
    const KZPoint d{2, 2};
    EXPECT_EQ(Elem(box, ELEM_OFFSET_DEEP, 0, W(&d)), 1);
    // The drawables receive ATT_OFFSET without the intermediate element message that ELEM_OFFSET
    // uses, so a handler watching ELEM_OFFSET_ATTACHED does not notice this route.
    EXPECT_EQ(rec::Log().Count("box ELEM_OFFSET_ATTACHED 2,2"), 0);
    EXPECT_EQ(rec::Log().Count("b1 ELEM_OFFSET_DEEP 2,2"), 1);
    EXPECT_THAT(rec::Log().Lines({"ATT_OFFSET"}),
                ElementsAre("boxO ATT_OFFSET 2,2", "aO ATT_OFFSET 2,2", "bO ATT_OFFSET 2,2",
                            "b1O ATT_OFFSET 2,2"));
}

// ---- sizing ---------------------------------------------------------------------------------

TEST_F(Moving, PutSizeStoresAndMarksWithoutInvalidatingOrTellingSizedObjects) {
    const KZSize s{5, 6};
    EXPECT_EQ(Elem(box, ELEM_PUT_SIZE, 0, W(&s)), 1);
    EXPECT_EQ(Size(box), "5,6");
    // boxK1 is told nothing and no area is invalidated. A caller that needs either has to use
    // ELEM_PUT_SIZE_DEEP.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_MARK_REDRAW"));
}

TEST_F(Moving, PutSizeDeepInvalidatesBothRectanglesAndTellsSizedObjects) {
    const KZSize s{50, 60};
    // The answer is 0 although the size is applied, unlike ELEM_PUT_SIZE, so the result cannot be
    // used as a success flag.
    EXPECT_EQ(Elem(box, ELEM_PUT_SIZE_DEEP, 0, W(&s)), 0);
    // The old rectangle is invalidated before the size changes and the new one after it: 100 + 50
    // = 150 and 50 + 60 = 110. Sized objects are told last, when the new size is already stored.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_MARK_REDRAW", "E ENV_INVALIDATE 100,50,300,150",
                                       "E ENV_INVALIDATE 100,50,150,110", "boxK1 ATT_RESIZE 50,60"));
    EXPECT_EQ(rec::Log().Count("a ELEM_SET_BOUNDS 0,0"), 0);
}

TEST_F(Moving, ResizeToTheCurrentSizeDoesNothing) {
    const KZSize s{200, 100};
    EXPECT_EQ(Elem(box, ELEM_RESIZE, 0, W(&s)), 1);
    EXPECT_THAT(rec::Log().Lines(), ElementsAre("box ELEM_RESIZE 200,100"));
}

TEST_F(Moving, AnElementReleasedByItsOwnHandlerSurvivesTheRestOfTheStep) {
    // box's last outside reference goes while it resizes; the step must not touch freed data.
    Handle* lone = rec::MakeWidget("lone");
    SetRect(lone, 0, 0, 10, 10);
    // The sub-element gives the resize something left to do after the release, because the
    // container's growth still has to be passed on to it.
    rec::AddSubElement(lone, Element("sub"));
    // Drops the reference held by this test in the middle of the resize. The element can then live
    // on only through a reference that the running step holds itself.
    rec::SetHook(lone, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_PUT_SIZE_DEEP) KZRelease(self);
        return false;
    });
    const KZSize s{20, 20};
    EXPECT_EQ(Elem(lone, ELEM_RESIZE, 0, W(&s)), 1);
    // Exactly one FINISH shows that the element was destroyed once and did not leak. From here on
    // lone is a dangling handle and must not be used.
    EXPECT_EQ(rec::Log().Count("lone FINISH"), 1);
}

// ---- anchors --------------------------------------------------------------------------------

struct AnchorCase {
    const char* name;
    // Passed to SetBind in this order. Zero means not anchored and any other value means anchored,
    // so these are numbers and not bools: the last case uses 7, 9, 200 and 255.
    int l, t, r, b;
    const char* pos;
    const char* size;
};

class Anchors : public geo::GeometryTest, public ::testing::WithParamInterface<AnchorCase> {};

// A container of 200 x 100 grows by (20, 10); its child sits at (10, 10) with size 50 x 20.
TEST_P(Anchors, ResizeOfTheContainerAppliesTheChildsAnchors) {
    const AnchorCase& c = GetParam();
    Handle* box = Node("box", nullptr, 0, 0, 200, 100);
    Handle* child = Node("child", box, 10, 10, 50, 20);
    SetBind(child, c.l, c.t, c.r, c.b);
    const KZSize grown{220, 110};
    EXPECT_EQ(Elem(box, ELEM_RESIZE, 0, W(&grown)), 1);
    EXPECT_EQ(Pos(child), c.pos);
    EXPECT_EQ(Size(child), c.size);
    // The child is told how much the container grew, 220 - 200 and 110 - 100, not the container's
    // new size.
    EXPECT_EQ(rec::Log().Count("child ELEM_SET_BOUNDS 20,10"), 1);
}

// The axes are independent. The far edge alone moves the child (x 10 + 20 = 30), both edges
// stretch it (width 50 + 20 = 70), and the near edge alone or no edge leaves it as it was.
// Vertically the same holds with 10. The names become test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryCombination, Anchors,
    ::testing::Values(AnchorCase{"none", 0, 0, 0, 0, "10,10", "50,20"},
                      AnchorCase{"left", 1, 0, 0, 0, "10,10", "50,20"},
                      AnchorCase{"top", 0, 1, 0, 0, "10,10", "50,20"},
                      AnchorCase{"leftTop", 1, 1, 0, 0, "10,10", "50,20"},
                      AnchorCase{"right", 0, 0, 1, 0, "30,10", "50,20"},
                      AnchorCase{"leftRight", 1, 0, 1, 0, "10,10", "70,20"},
                      AnchorCase{"bottom", 0, 0, 0, 1, "10,20", "50,20"},
                      AnchorCase{"topBottom", 0, 1, 0, 1, "10,10", "50,30"},
                      AnchorCase{"rightBottom", 0, 0, 1, 1, "30,20", "50,20"},
                      AnchorCase{"leftBottom", 1, 0, 0, 1, "10,20", "50,20"},
                      AnchorCase{"topRight", 0, 1, 1, 0, "30,10", "50,20"},
                      AnchorCase{"leftRightBottom", 1, 0, 1, 1, "10,20", "70,20"},
                      AnchorCase{"topRightBottom", 0, 1, 1, 1, "30,10", "50,30"},
                      AnchorCase{"all", 1, 1, 1, 1, "10,10", "70,30"},
                      AnchorCase{"anyNonzeroByte", 7, 9, 200, 255, "10,10", "70,30"}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

class Anchoring : public geo::GeometryTest {};

TEST_F(Anchoring, StretchWithoutChangeOrWithoutRightAndBottomSendsNothing) {
    Handle* e = Node("e", nullptr, 0, 0, 10, 10);
    SetBind(e, 1, 1, 1, 1);
    const KZSize none{0, 0};
    EXPECT_EQ(Elem(e, ELEM_STRETCH, 0, W(&none)), 1);
    // With the far edges free, a real change of 5,5 has nothing to act on, so the message is
    // answered with 1 and nothing follows.
    SetBind(e, 1, 1, 0, 0);
    const KZSize change{5, 5};
    EXPECT_EQ(Elem(e, ELEM_STRETCH, 0, W(&change)), 1);
    EXPECT_THAT(rec::Log().Lines(), ElementsAre("e ELEM_STRETCH 0,0", "e ELEM_STRETCH 5,5"));
}

TEST_F(Anchoring, StretchSendsEachApplyingCaseEvenForAZeroAxis) {
    Handle* e = Node("e", nullptr, 0, 0, 10, 10);
    SetBind(e, 0, 1, 1, 1);  // moves with the right edge, stretches vertically
    const KZSize change{0, 5};
    EXPECT_EQ(Elem(e, ELEM_STRETCH, 0, W(&change)), 1);
    // The case is picked by the anchors, not by the amount. Right without left sends a position
    // even though 0 + 0 changes nothing, and top with bottom sends the height 10 + 5 = 15.
    EXPECT_THAT(rec::Log().Lines({"ELEM_PUT_POS", "ELEM_PUT_SIZE_DEEP"}),
                ElementsAre("e ELEM_PUT_POS 0,0", "e ELEM_PUT_SIZE_DEEP 10,15"));
}

TEST_F(Anchoring, SetBoundsMovesDrawablesBelowAMovedChildAndPassesAStretchOn) {
    Handle* box = Node("box", nullptr, 0, 0, 200, 100);
    Handle* mover = Node("mover", box, 150, 0, 50, 50);
    // Anchored at the right alone, mover shifts by 230 - 200 = 30 and keeps its width. Its
    // contents need their drawables shifted but no new layout.
    SetBind(mover, 0, 0, 1, 0);
    Handle* inMover = Node("inMover", mover, 5, 5, 10, 10);
    Object("inMoverO", inMover, 0);
    Handle* stretcher = Node("stretcher", box, 0, 60, 200, 40);
    // Anchored at both sides, stretcher widens from 200 to 230. Its contents must be anchored
    // again, and inStretcher moves from 180 to 210.
    SetBind(stretcher, 1, 0, 1, 0);
    Handle* inStretcher = Node("inStretcher", stretcher, 180, 0, 20, 20);
    SetBind(inStretcher, 0, 0, 1, 0);
    rec::Log().Clear();
    const KZSize grown{230, 100};
    Elem(box, ELEM_RESIZE, 0, W(&grown));
    EXPECT_EQ(rec::Log().Count("inMover ELEM_OFFSET 30,0"), 1);
    EXPECT_EQ(rec::Log().Count("inMover ELEM_SET_BOUNDS 30,0"), 0) << "mover kept its size";
    EXPECT_EQ(rec::Log().Count("inMoverO ATT_OFFSET 30,0"), 1);
    EXPECT_EQ(Pos(inMover), "5,5");
    EXPECT_EQ(rec::Log().Count("inStretcher ELEM_SET_BOUNDS 30,0"), 1);
    EXPECT_EQ(Pos(inStretcher), "210,0");
}

TEST_F(Anchoring, SetBoundsWithoutChangePassesNothingOn) {
    Handle* box = Node("box", nullptr, 0, 0, 200, 100);
    // With all four edges anchored, a nonzero change would stretch box and go on to the child, so
    // the silence below is due to the zero change alone.
    SetBind(box, 1, 1, 1, 1);
    Node("child", box, 0, 0, 10, 10);
    rec::Log().Clear();
    const KZSize none{0, 0};
    EXPECT_EQ(Elem(box, ELEM_SET_BOUNDS, 0, W(&none)), 1);
    EXPECT_THAT(rec::Log().LinesOf("child"), IsEmpty());
}

// ---- clipping -------------------------------------------------------------------------------

class Clipping : public geo::GeometryTest {
protected:
    // The parent covers 10,10 to 60,60. k0 is attached to show that drawables get no clip message,
    // and sub is larger than its parent so that the rectangle it receives cannot be mistaken for
    // its own.
    void SetUp() override {
        geo::GeometryTest::SetUp();
        parent = Node("parent", nullptr, 10, 10, 50, 50);
        Object("k2", parent, 2);
        Object("k0", parent, 0);
        Node("sub", parent, 5, 5, 100, 100);
        rec::Log().Clear();
    }
    Handle* parent = nullptr;
};

TEST_F(Clipping, WithoutABoundTheElementsOwnRectangleGoesToPlacedObjectsAndSubElements) {
    EXPECT_EQ(Elem(parent, ELEM_CLIP), 1);
    EXPECT_THAT(rec::Log().Lines({"ATT_CLIP", "ELEM_CLIP"}),
                ElementsAre("parent ELEM_CLIP null", "k2 ATT_CLIP 10,10,60,60",
                            "sub ELEM_CLIP 10,10,60,60"));
}

TEST_F(Clipping, ABoundCutsTheRectangleAndADisjointOneEmptiesIt) {
    const KZRect overlap{0, 30, 40, 100};
    EXPECT_EQ(Elem(parent, ELEM_CLIP, 0, W(&overlap)), 1);
    // The larger of the near edges and the smaller of the far edges remain: left 10, top 30, right
    // 40, bottom 60.
    EXPECT_EQ(rec::Log().Count("k2 ATT_CLIP 10,30,40,60"), 1);
    rec::Log().Clear();
    const KZRect disjoint{100, 100, 200, 200};
    EXPECT_EQ(Elem(parent, ELEM_CLIP, 0, W(&disjoint)), 1);
    // A disjoint bound gives the all-zero rectangle and not one with crossed edges. It is still
    // passed down, and it differs from a null bound, which would make sub use its own rectangle.
    EXPECT_THAT(rec::Log().Lines({"ATT_CLIP", "ELEM_CLIP"}),
                ElementsAre("parent ELEM_CLIP 100,100,200,200", "k2 ATT_CLIP 0,0,0,0",
                            "sub ELEM_CLIP 0,0,0,0"));
}

// ---- hit testing ----------------------------------------------------------------------------

struct HitCase {
    int32_t x, y;
    bool hit;
};

class HitTesting : public geo::GeometryTest, public ::testing::WithParamInterface<HitCase> {};

// outer (0,0)-(100,15) holds inner (0,0)-(25,100), which holds the element at (10,10)-(30,20):
// the element is visible only in (10,10)-(25,15).
TEST_P(HitTesting, APointHitsOnlyWhereTheElementIsVisibleThroughEveryAncestor) {
    const HitCase& c = GetParam();
    Handle* outer = Node("outer", nullptr, 0, 0, 100, 15);
    Handle* inner = Node("inner", outer, 0, 0, 25, 100);
    Handle* e = Node("e", inner, 10, 10, 20, 10);
    const KZPoint p{c.x, c.y};
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&p)) != 0, c.hit) << c.x << "," << c.y;
}

// Near edges belong to the element and far edges do not, so 24,14 is the last visible point. The
// points 29,12 and 19 down at 12,19 lie inside the element's own rectangle but are cut off by
// inner (right edge 25) and outer (bottom edge 15).
INSTANTIATE_TEST_SUITE_P(Points, HitTesting,
                         ::testing::Values(HitCase{10, 10, true}, HitCase{24, 14, true},
                                           HitCase{9, 10, false}, HitCase{10, 9, false},
                                           HitCase{25, 10, false},   // outside inner
                                           HitCase{10, 15, false},   // outside outer
                                           HitCase{29, 12, false}, HitCase{12, 19, false}),
                         [](const ::testing::TestParamInfo<HitCase>& info) {
                             return "at" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y);
                         });

class Hits : public geo::GeometryTest {};

TEST_F(Hits, EdgesAndEmptyElements) {
    Handle* e = Node("e", nullptr, 10, 10, 20, 10);
    // The element spans 10 to 30 across and 10 to 20 down, so 29,19 is its last point and 30 and
    // 20 are already outside. The variable null is the point 0,0, not a null pointer.
    const KZPoint inside{29, 19}, right{30, 15}, bottom{15, 20}, null{0, 0};
    EXPECT_NE(Elem(e, ELEM_HIT_TEST, 0, W(&inside)), 0);
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&right)), 0);
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&bottom)), 0);
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST), 0);
    SetRect(e, 0, 0, 0, 0);
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&null)), 0);
    // One zero extent is enough to make an element unhittable, even at its own top left corner and
    // with a height of 10.
    SetRect(e, 0, 0, 0, 10);
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&null)), 0);
}

TEST_F(Hits, ClimbingStopsOnceNothingIsVisible) {
    Handle* outer = Node("outer", nullptr, 0, 0, 100, 100);
    Handle* inner = Node("inner", outer, 500, 500, 10, 10);
    Handle* e = Node("e", inner, 0, 0, 5, 5);
    Data(e)->pos = KZPoint{100, 100};  // outside inner
    rec::Log().Clear();
    // The point lies inside e, which sits at 500 + 100 = 600, so the miss comes from inner, which
    // ends at 510.
    const KZPoint p{600, 600};
    EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&p)), 0);
    // Once the overlap with inner is empty, no further ancestor can bring it back, so outer is not
    // asked. Working out a position sends ancestors ELEM_GET_POS instead, so that does not disturb
    // this count.
    EXPECT_EQ(rec::Log().Count("outer ELEM_GET_ABS_POS"), 0);
}

}  // namespace
