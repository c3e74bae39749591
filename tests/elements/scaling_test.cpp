// Fitting and scaling element trees through messages: ELEM_FIT, ELEM_APPLY_SCALE with its
// layout rules and attached-object steps, collapse, ELEM_GET_ROOT_SCALE, ELEM_RESCALE and
// ELEM_MAKE_RELATIVE.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/geometry_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using geo::Data;

// Sends fit, scale, rescale and make-relative messages to a small element tree and checks both the
// resulting rectangles and the recorded message log. A fit turns a target size, or two factors
// given directly, into a horizontal and a vertical factor; the root takes the target size, and its
// children are laid out from their design values at the smaller factor, called t in these tests.
// The fixture builds the tree first and clears the shared log last, so exact log expectations hold
// just what a test itself caused. Tests that build more nodes and then count or list messages
// clear the log again.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A root designed at 800 x 600 with an environment and three children: one unanchored, one
// anchored right only, one anchored left and right; the unanchored one has a placed object.
class FitExample : public geo::GeometryTest {
protected:
    void SetUp() override {
        geo::GeometryTest::SetUp();
        root = Node("R", nullptr, 0, 0, 800, 600);
        Data(root)->env = Env("E");
        plain = Node("U", root, 100, 100, 200, 50);
        // K's position is given in absolute coordinates, not relative to U: (10, 4) lies outside
        // U's rectangle, which starts at (100, 100). The make-relative test depends on this.
        placed = Object("K", plain, 2, KZPoint{10, 4});
        right = Node("RA", root, 700, 10, 100, 30);
        SetBind(right, 0, 0, 1, 0);
        stretched = Node("LR", root, 100, 100, 600, 50);
        SetBind(stretched, 1, 0, 1, 0);
        // Must stay the last step: messages sent while building the tree would otherwise appear in
        // the exact lists that tests compare.
        rec::Log().Clear();
    }
    // Passes the target size in the second argument and leaves the factors null. The answer is 0
    // after a layout, but 1 both when the size is already current and when the root collapses.
    KZWord FitTo(Handle* h, int32_t w, int32_t hh) {
        const KZSize s{w, hh};
        return Elem(h, ELEM_FIT, 0, W(&s));
    }
    // Passes the two factors in the first argument and no size, so the target comes from the
    // design size times the factors.
    KZWord FitBy(Handle* h, double sx, double sy) {
        const double f[2] = {sx, sy};
        return Elem(h, ELEM_FIT, W(f), 0);
    }
    Handle *root = nullptr, *plain = nullptr, *placed = nullptr, *right = nullptr, *stretched = nullptr;
};

TEST_F(FitExample, HalfWidthPlacesEveryChildFromItsDesignAtTheSmallerFactor) {
    EXPECT_EQ(FitTo(root, 400, 600), 0);
    EXPECT_EQ(Pos(root), "0,0");
    EXPECT_EQ(Size(root), "400,600");
    EXPECT_EQ(Pos(plain), "50,50");
    EXPECT_EQ(Size(plain), "100,25");
    // The design gap to the right edge is 800 - 100 - 700 = 0, so the right edge lands on the
    // container's actual edge 400 and the left edge at 400 - 50 = 350.
    EXPECT_EQ(Pos(right), "350,5");
    EXPECT_EQ(Size(right), "50,15");
    EXPECT_EQ(Pos(stretched), "50,50");
    // The left edge is 100 x 0.5 = 50 and the right gap of 100 becomes 50, giving a right edge of
    // 350 and a width of 300.
    EXPECT_EQ(Size(stretched), "300,25");
    EXPECT_EQ(Cached(plain), "50,50");
    // The root is scaled with the target size, every child inside it, then clipped once.
    EXPECT_THAT(rec::Log().Lines({"ELEM_APPLY_SCALE", "ELEM_CLIP"}),
                ElementsAre("R ELEM_APPLY_SCALE 0.5,1 400,600", "U ELEM_APPLY_SCALE 0.5,1 null",
                            "RA ELEM_APPLY_SCALE 0.5,1 null", "LR ELEM_APPLY_SCALE 0.5,1 null",
                            "R ELEM_CLIP null", "U ELEM_CLIP 0,0,400,600", "RA ELEM_CLIP 0,0,400,600",
                            "LR ELEM_CLIP 0,0,400,600"));
}

TEST_F(FitExample, TheScaleStepScalesPlacesAndBoundsPlacedObjectsThenRepaints) {
    FitTo(root, 400, 600);
    std::vector<std::string> seen;
    for (const std::string& line : rec::Log().Lines()) {
        // Keeps the lines whose sender is K or E; the trailing space stops longer names with the
        // same first letter from matching.
        if (line.rfind("K ", 0) == 0 || line.rfind("E ", 0) == 0) seen.push_back(line);
    }
    // K is placed at its own position times t plus U's new position: (10, 4) x 0.5 + (50, 50) =
    // (55, 52). Both axes use t, although the vertical factor is 1. The old rectangle is
    // invalidated before the change and the new one after it, so both areas get repainted.
    EXPECT_THAT(seen, ElementsAre(
                          // R: old rectangle, redraw mark, new rectangle
                          "E ENV_INVALIDATE 0,0,800,600", "E ENV_MARK_REDRAW", "E ENV_INVALIDATE 0,0,400,600",
                          // U
                          "E ENV_INVALIDATE 100,100,300,150", "K ATT_SCALE 0.5,1 U", "K ATT_GET_POS 1",
                          "K ATT_PLACE 100,25 55,52", "K ATT_SET_BOUNDS 50,50,150,75", "E ENV_MARK_REDRAW",
                          "E ENV_INVALIDATE 50,50,150,75",
                          // RA, LR
                          "E ENV_INVALIDATE 700,10,800,40", "E ENV_MARK_REDRAW", "E ENV_INVALIDATE 350,5,400,20",
                          "E ENV_INVALIDATE 100,100,700,150", "E ENV_MARK_REDRAW",
                          "E ENV_INVALIDATE 50,50,350,75",
                          // the clip pass
                          "K ATT_CLIP 50,50,150,75"));
}

TEST_F(FitExample, RepeatedFitsStartFromTheDesignAndDoNotAccumulate) {
    // An awkward size that loses fractions: t = 333 / 800 puts U's left edge at trunc(41.625) =
    // 41. Scaling 41 back up would give 98, so the 100 expected below can come only from the
    // design values.
    FitTo(root, 333, 251);
    FitTo(root, 800, 600);
    EXPECT_EQ(Pos(plain), "100,100");
    EXPECT_EQ(Size(plain), "200,50");
    EXPECT_EQ(Pos(stretched), "100,100");
    EXPECT_EQ(Size(stretched), "600,50");
}

TEST_F(FitExample, FitToTheCurrentSizeOrWithNothingDoesNothing) {
    EXPECT_EQ(FitTo(root, 800, 600), 1);
    EXPECT_EQ(Elem(root, ELEM_FIT), 0);
    EXPECT_THAT(rec::Log().Lines(), ElementsAre("R ELEM_FIT null 800,600", "R ELEM_FIT null null"));
}

TEST_F(FitExample, FitByFactorsScalesTheDesignSize) {
    EXPECT_EQ(FitBy(root, 0.5, 0.25), 0);
    EXPECT_EQ(Size(root), "400,150");
    EXPECT_EQ(rec::Log().Count("R ELEM_APPLY_SCALE 0.5,0.25 400,150"), 1);
    // Edges are truncated, then subtracted: the top is 25 and the bottom trunc(150 x 0.25) = 37,
    // which leaves a height of 12.
    EXPECT_EQ(Size(plain), "50,12");  // t = 0.25
}

// A fit replaces the division by a zero design width with the factor 1, while the height still
// gives 300 / 600 = 0.5. The root scale query has no such replacement and answers infinity.
TEST_F(FitExample, ADesignComponentOfZeroGivesThatAxisTheFactorOne) {
    SetDesign(root, 0, 0, 0, 600);
    EXPECT_EQ(FitTo(root, 300, 300), 0);
    EXPECT_EQ(rec::Log().Count("R ELEM_APPLY_SCALE 1,0.5 300,300"), 1);
}

TEST_F(FitExample, TheStepOfAnUnchangedElementAnswersOneAndSkipsItsChildren) {
    FitTo(root, 400, 600);
    // Added after the fit, so it has never been laid out; a step that went on into U's children
    // would show up as a message to it.
    Node("inner", plain, 0, 0, 10, 10);
    rec::Log().Clear();
    const double f[2] = {0.5, 1.0};
    EXPECT_EQ(Elem(plain, ELEM_APPLY_SCALE, W(f), 0), 1);  // the same rectangle again
    EXPECT_THAT(rec::Log().Lines({"ELEM_APPLY_SCALE", "ENV_INVALIDATE", "ENV_MARK_REDRAW"}),
                ElementsAre("U ELEM_APPLY_SCALE 0.5,1 null"));
    // Without factors the step answers 0, which tells it apart from the 1 of an unchanged element.
    EXPECT_EQ(Elem(plain, ELEM_APPLY_SCALE), 0);
}

TEST_F(FitExample, APlacedObjectOfAnElementWithoutFullDesignSizeIsScaledWithoutIt) {
    SetDesign(plain, 100, 100, 0, 50);
    const double f[2] = {1.0, 1.0};
    // The explicit size replaces the layout rules. From the design width of 0 they would compute
    // an empty width and collapse U before K was scaled.
    const KZSize explicitSize{10, 10};
    EXPECT_EQ(Elem(plain, ELEM_APPLY_SCALE, W(f), W(&explicitSize)), 1);
    EXPECT_EQ(rec::Log().Count("K ATT_SCALE 1,1 null"), 1);
    EXPECT_EQ(Pos(plain), "100,100") << "an explicit size keeps the position";
}

// ---- the width limit ------------------------------------------------------------------------

struct LimitCase {
    // maxr is a percentage of the undistorted width, where 0 means no limit. halg places the
    // narrowed element in its stretched span: 1 at the left, 2 at the right, other values centred.
    // With maxr 80 the width is 240, so the left edge is 50, 350 - 240 = 110, or 50 + 60 / 2 = 80.
    int32_t maxr, halg;
    const char* pos;
    const char* size;
};

class WidthLimit : public FitExample, public ::testing::WithParamInterface<LimitCase> {};

// The stretched child spans 50..350 at t = 0.5 with height 25: ratio (300/600)/(25/50) = 1.
TEST_P(WidthLimit, MaxrLimitsTheStretchedWidthAndHalgPlacesIt) {
    Data(stretched)->maxr = GetParam().maxr;
    Data(stretched)->halg = GetParam().halg;
    FitTo(root, 400, 600);
    EXPECT_EQ(Pos(stretched), GetParam().pos);
    EXPECT_EQ(Size(stretched), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidthLimit,
                         ::testing::Values(LimitCase{80, 1, "50,50", "240,25"},
                                           LimitCase{80, 2, "110,50", "240,25"},
                                           LimitCase{80, 0, "80,50", "240,25"},
                                           LimitCase{80, 7, "80,50", "240,25"},
                                           LimitCase{100, 1, "50,50", "300,25"},   // equal: kept
                                           LimitCase{99, 1, "50,50", "297,25"},
                                           LimitCase{0, 1, "50,50", "300,25"},     // no limit
                                           LimitCase{-10, 1, "100,100", "0,0"}),   // collapses
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             // Test names may not contain a minus sign, so -10 is spelled Minus10.
                             const int32_t m = info.param.maxr;
                             return "maxr" + (m < 0 ? "Minus" + std::to_string(-m) : std::to_string(m)) +
                                    "halg" + std::to_string(info.param.halg);
                         });

TEST_F(FitExample, OnlyTheStretchingCaseIsLimited) {
    Data(right)->maxr = 10;
    SetBind(stretched, 1, 1, 1, 1);  // stretches vertically too: ratio 0.5 / 6.5
    Data(stretched)->maxr = 80;
    FitTo(root, 400, 600);
    EXPECT_EQ(Size(right), "50,15");
    EXPECT_EQ(Pos(stretched), "50,50");
    EXPECT_EQ(Size(stretched), "300,325");
}

TEST_F(FitExample, BottomAnchorsFollowTheContainersActualBottomEdge) {
    SetBind(plain, 0, 0, 0, 1);    // moves with the bottom edge
    SetBind(right, 0, 1, 1, 1);    // moves right, stretches down
    FitTo(root, 400, 600);         // t = 0.5 in a container 600 high
    // The design gap below U is 600 - 50 - 100 = 450, scaled to 225. The bottom edge is therefore
    // 600 - 225 = 375, and the top 375 - 25 = 350.
    EXPECT_EQ(Pos(plain), "50,350");
    EXPECT_EQ(Size(plain), "100,25");
    EXPECT_EQ(Pos(right), "350,5");
    // The top stays at 5 while the bottom gap of 560 becomes 280, so the bottom edge is 320 and
    // the height 315.
    EXPECT_EQ(Size(right), "50,315");
}

TEST_F(FitExample, AStretchWithoutADesignSizeFallsBackToTheRightEdge) {
    SetDesign(stretched, 100, 100, 600, 0);  // a design height of 0: no horizontal stretch
    SetBind(stretched, 1, 1, 1, 1);          // the vertical stretch keeps it tall enough
    const double f[2] = {0.5, 0.5};          // inside the root at its full 800 x 600
    EXPECT_EQ(Elem(stretched, ELEM_APPLY_SCALE, W(f), 0), 1);
    // Placed as if anchored right only: the right gap of 100 becomes 50, the right edge is 750,
    // and the scaled width of 300 puts the left edge at 450.
    EXPECT_EQ(Pos(stretched), "450,50");
    // Vertically the top is 50 and the bottom gap of 500 becomes 250, so the bottom edge is 350
    // and the height 300.
    EXPECT_EQ(Size(stretched), "300,300");
}

// ---- collapse -------------------------------------------------------------------------------

struct CollapseCase {
    const char* name;
    // Selects which pair of values is used: w and h when true, sx and sy when false. The other
    // pair is ignored.
    bool bySize;
    double sx, sy;
    int32_t w, h;
};

class Collapsing : public FitExample, public ::testing::WithParamInterface<CollapseCase> {};

TEST_P(Collapsing, AnEmptyResultShrinksTheElementAloneAndRepaintsItsOldArea) {
    const CollapseCase& c = GetParam();
    Data(root)->pos = KZPoint{5, 6};
    // Deliberately differs from the position set above, so a collapse that recomputed the cached
    // absolute position would be noticed.
    Data(root)->cachedAbsPos = KZPoint{7, 8};
    const KZWord answer = c.bySize ? FitTo(root, c.w, c.h) : FitBy(root, c.sx, c.sy);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Size(root), "0,0");
    EXPECT_EQ(Pos(root), "5,6");
    EXPECT_EQ(Cached(root), "7,8");
    // The invalidated area is the old rectangle, (5, 6) plus 800 x 600. A collapsed element has no
    // new area to invalidate.
    EXPECT_THAT(Outside(), ElementsAre("E ENV_MARK_REDRAW", "E ENV_INVALIDATE 5,6,805,606"));
    EXPECT_THAT(rec::Log().LinesOf("U"), IsEmpty());
    EXPECT_EQ(Size(plain), "200,50");
}

// Most cases fail on a factor that is below 0.001 or not finite. The last one passes that test
// with exactly 0.001 and collapses later, because 800 x 0.001 = 0.8 truncates to a width of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Collapsing,
    ::testing::Values(CollapseCase{"zeroWidth", true, 0, 0, 0, 100},
                      CollapseCase{"negativeHeight", true, 0, 0, 100, -5},
                      CollapseCase{"minWidth", true, 0, 0, INT32_MIN, 100},
                      CollapseCase{"tinyFactor", false, 0.0005, 1.0, 0, 0},
                      CollapseCase{"zeroFactor", false, 1.0, 0.0, 0, 0},
                      CollapseCase{"negativeFactor", false, -1.0, 1.0, 0, 0},
                      CollapseCase{"notANumber", false, kNaN, 1.0, 0, 0},
                      CollapseCase{"infinite", false, 1.0, kInf, 0, 0},
                      CollapseCase{"minusInfinite", false, -kInf, 1.0, 0, 0},
                      CollapseCase{"truncatedToZero", false, 0.001, 1.0, 0, 0}),
    [](const ::testing::TestParamInfo<CollapseCase>& info) { return std::string(info.param.name); });

TEST_F(FitExample, CollapsingAnAlreadyFlatElementSendsNothing) {
    // A width of 0 already means there is no visible area, so the collapse has nothing to repaint
    // even though the height still changes from 600 to 0.
    SetRect(root, 0, 0, 0, 600);
    EXPECT_EQ(FitBy(root, 0.0001, 1.0), 1);
    EXPECT_EQ(Size(root), "0,0");
    EXPECT_THAT(Outside(), IsEmpty());
}

TEST_F(FitExample, AChildThatComesOutEmptyCollapsesWithoutVisitingItsChildren) {
    SetDesign(plain, 100, 10, 200, 1);  // height trunc(5.5) - trunc(5) = 0 at t = 0.5
    Handle* inner = Node("inner", plain, 0, 0, 10, 10);
    rec::Log().Clear();
    // A child's collapse does not alter the answer of the root's fit.
    EXPECT_EQ(FitTo(root, 400, 600), 0);
    EXPECT_EQ(Size(plain), "0,0");
    // A collapse keeps the position from before the fit; the scaled position (50, 5) is never
    // stored.
    EXPECT_EQ(Pos(plain), "100,100");
    EXPECT_EQ(rec::Log().Count("inner ELEM_APPLY_SCALE 0.5,1 null"), 0);
    EXPECT_EQ(Size(inner), "10,10");
}

// ---- root scale and rescale -----------------------------------------------------------------

TEST_F(FitExample, RootScaleIsTheRootsSizeOverItsDesignSize) {
    // Two levels below the root, so the query has to climb past U, whose own size and design size
    // play no part.
    Handle* leaf = Node("leaf", plain, 0, 0, 1, 1);
    SetRect(root, 0, 0, 400, 150);
    double s[2] = {0, 0};
    EXPECT_EQ(Elem(leaf, ELEM_GET_ROOT_SCALE, 0, W(s)), 1);
    EXPECT_EQ(s[0], 0.5);
    EXPECT_EQ(s[1], 0.25);
    EXPECT_EQ(Elem(root, ELEM_GET_ROOT_SCALE, 0, W(s)), 1);
    EXPECT_EQ(s[0], 0.5);
    // With no place to store the factors the query answers 0.
    EXPECT_EQ(Elem(leaf, ELEM_GET_ROOT_SCALE), 0);
    // The division is done as it stands: 400 / 0 gives infinity and 0 / 0 gives not a number.
    // Callers have to expect both.
    SetDesign(root, 0, 0, 0, 0);
    SetRect(root, 0, 0, 400, 0);
    EXPECT_EQ(Elem(leaf, ELEM_GET_ROOT_SCALE, 0, W(s)), 1);
    EXPECT_TRUE(std::isinf(s[0]) && s[0] > 0);
    EXPECT_TRUE(std::isnan(s[1]));
}

TEST_F(FitExample, RescaleLaysAnElementOutAgainAtTheRootsScaleAndClipsIt) {
    FitTo(root, 400, 300);
    // Overwrites the laid-out rectangle with arbitrary values; the rescale must restore it from
    // the design values and the root's scale of 0.5 by 0.5.
    SetRect(plain, 1, 2, 3, 4);
    rec::Log().Clear();
    EXPECT_EQ(Elem(plain, ELEM_RESCALE), 1);
    EXPECT_EQ(Pos(plain), "50,50");
    EXPECT_EQ(Size(plain), "100,25");
    EXPECT_EQ(rec::Log().Count("U ELEM_CLIP null"), 1);
    EXPECT_EQ(rec::Log().Count("U ELEM_APPLY_SCALE 0.5,0.5 null"), 0) << "performed directly";
}

TEST_F(FitExample, RescaleOfAnEmptyRootEmptiesItQuietly) {
    SetRect(root, 0, 0, 0, 0);
    // The root's scale is 0 / 800 = 0, which is too small. A rescale reports this as 0, while a
    // collapse during a fit answers 1.
    EXPECT_EQ(Elem(root, ELEM_RESCALE), 0);
    EXPECT_EQ(Size(root), "0,0");
    EXPECT_THAT(Outside(), IsEmpty());
}

TEST_F(FitExample, RescaleUnderARootWithoutDesignSizeEmptiesTheElementQuietly) {
    SetDesign(root, 0, 0, 0, 600);  // an infinite horizontal factor counts as too small
    EXPECT_EQ(Elem(plain, ELEM_RESCALE), 0);
    EXPECT_EQ(Size(plain), "0,0");
    // U had a visible area of 200 x 50, yet nothing is invalidated, unlike a collapse during a
    // fit.
    EXPECT_THAT(Outside(), IsEmpty());
}

// ---- making positions relative --------------------------------------------------------------

TEST_F(FitExample, MakeRelativeTurnsPlacedObjectsOfTheWholeTreeIntoElementRelativeOnes) {
    // Moves the root off the origin so that its own offset has to enter each absolute position.
    // With the root at (0, 0), leaving it out would go unnoticed.
    Data(root)->pos = KZPoint{5, 5};
    Handle* rootK = Object("rootK", root, 2, KZPoint{25, 35});
    Handle* inner = Node("inner", plain, 10, 10, 5, 5);
    Handle* innerK = Object("innerK", inner, 2, KZPoint{120, 130});
    // An attached object of kind 0 has no position to convert: the exact list at the end holds
    // neither a read nor a write for it.
    Object("drawable", inner, 0, KZPoint{1, 1});
    rec::Log().Clear();
    EXPECT_EQ(Elem(root, ELEM_MAKE_RELATIVE), 0);
    EXPECT_EQ(At(rec::AttachedPos(rootK)), "20,30");
    EXPECT_EQ(At(rec::AttachedPos(placed)), "-95,-101");  // K was at (10, 4), U at (105, 105)
    // The absolute position of inner is (5, 5) + (100, 100) + (10, 10) = (115, 115), so (120, 130)
    // becomes (5, 15).
    EXPECT_EQ(At(rec::AttachedPos(innerK)), "5,15");
    EXPECT_EQ(rec::Log().Count("U ELEM_MAKE_RELATIVE"), 0) << "children are done directly";
    // An element's own objects are converted before those of its children, and each position is
    // read and written exactly once; a second subtraction would corrupt it.
    EXPECT_THAT(rec::Log().Lines({"ATT_GET_POS", "ATT_SET_POS"}),
                ElementsAre("rootK ATT_GET_POS 0", "rootK ATT_SET_POS 20,30", "K ATT_GET_POS 0",
                            "K ATT_SET_POS -95,-101", "innerK ATT_GET_POS 0", "innerK ATT_SET_POS 5,15"));
}

}  // namespace
