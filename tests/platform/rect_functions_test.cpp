// The rectangle functions through the platform seam: exclusive right and bottom edges, empty
// rectangles, and the answers for null arguments, alike on both platforms.
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Compares the stored edges, not the area covered, so two empty rectangles with different numbers
// are unequal. The tests rely on this to tell a zeroed result from an untouched one.
bool Same(const KZRect& a, const KZRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The result field is compared only as zero or non-zero, so any non-zero return counts as success.
struct IntersectCase {
    const char* name;
    KZRect a, b;
    int32_t result;
    KZRect expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const IntersectCase& c, std::ostream* os) { *os << c.name; }

class IntersectTable : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(IntersectTable, AnswersTheCommonPart) {
    const IntersectCase& c = GetParam();
    // Filled with sevens so that a call which leaves the output unwritten fails, including in the
    // cases without overlap, where all four edges must become zero.
    KZRect out{7, 7, 7, 7};
    EXPECT_EQ(PlatIntersectRect(&out, &c.a, &c.b) != 0, c.result != 0);
    EXPECT_TRUE(Same(out, c.expected));
    // Symmetric.
    out = KZRect{7, 7, 7, 7};
    EXPECT_EQ(PlatIntersectRect(&out, &c.b, &c.a) != 0, c.result != 0);
    EXPECT_TRUE(Same(out, c.expected));
}

// The common part takes the larger left and top and the smaller right and bottom. In Negative that
// gives left -10, top -20, right -5 and bottom -8. Touching edges give equal left and right, or
// top and bottom, which counts as no overlap.
const IntersectCase kIntersect[] = {
    {"Overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, 1, {5, 5, 10, 10}},
    {"Contained", {0, 0, 100, 100}, {10, 20, 30, 40}, 1, {10, 20, 30, 40}},
    {"Negative", {-20, -20, -5, -5}, {-10, -30, 0, -8}, 1, {-10, -20, -5, -8}},
    {"TouchingRightEdge", {0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 0, 0}},
    {"TouchingBottomEdge", {0, 0, 10, 10}, {0, 10, 10, 20}, 0, {0, 0, 0, 0}},
    {"Apart", {0, 0, 10, 10}, {50, 50, 60, 60}, 0, {0, 0, 0, 0}},
    {"EmptyInsideOther", {0, 0, 100, 100}, {10, 10, 10, 50}, 0, {0, 0, 0, 0}},
    {"InvertedInsideOther", {0, 0, 100, 100}, {50, 50, 20, 60}, 0, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IntersectTable, ::testing::ValuesIn(kIntersect),
                         [](const ::testing::TestParamInfo<IntersectCase>& i) {
                             return i.param.name;
                         });

TEST(RectFunctions, IntersectMayWriteOverAnInput) {
    KZRect a{0, 0, 10, 10}, b{5, 2, 20, 8};
    // The output is the first input here and the second input below, so both sources must be read
    // before anything is stored.
    EXPECT_TRUE(PlatIntersectRect(&a, &a, &b));
    EXPECT_TRUE(Same(a, KZRect{5, 2, 10, 8}));
    KZRect c{0, 0, 4, 4};
    // The larger left is 5 and the smaller right is 4, so nothing is shared and b is overwritten
    // with zeros.
    EXPECT_FALSE(PlatIntersectRect(&b, &c, &b));
    EXPECT_TRUE(Same(b, KZRect{0, 0, 0, 0}));
}

TEST(RectFunctions, PointInRectIncludesLeftAndTopOnly) {
    const KZRect r{10, 20, 30, 40};
    // With edges 10, 20, 30, 40 the last point inside is 29, 39; x 30 and y 40 are already
    // outside, as are x 9 and y 19.
    struct {
        KZPoint p;
        int32_t inside;
    } cases[] = {
        {{10, 20}, 1}, {{29, 39}, 1}, {{30, 25}, 0}, {{15, 40}, 0}, {{9, 25}, 0}, {{15, 19}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatPtInRect(&r, c.p) != 0, c.inside != 0) << c.p.x << "," << c.p.y;
    // The point lies on the left and top edges, but no x can be at least 5 and below 5, so even
    // that corner is outside.
    const KZRect empty{5, 5, 5, 9};
    EXPECT_FALSE(PlatPtInRect(&empty, KZPoint{5, 5}));
}

TEST(RectFunctions, EmptyMeansNoArea) {
    // Covers zero width, zero height, and each axis inverted.
    const KZRect cases[] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, 4, 10}, {5, 5, 10, 4}};
    for (const KZRect& r : cases) EXPECT_TRUE(PlatIsRectEmpty(&r));
    const KZRect full{-5, -5, -4, -4};
    EXPECT_FALSE(PlatIsRectEmpty(&full));
}

TEST(RectFunctions, SetRectStoresAsGiven) {
    KZRect r{};
    // Left 4 exceeds right 2, yet the corners are not sorted, unlike those given to
    // PlatCreateRectRgn.
    EXPECT_TRUE(PlatSetRect(&r, 4, 3, 2, 1));
    EXPECT_TRUE(Same(r, KZRect{4, 3, 2, 1}));
}

TEST(RectFunctions, NullArgumentsFailSafely) {
    KZRect r{0, 0, 10, 10};
    EXPECT_FALSE(PlatIntersectRect(nullptr, &r, &r));
    EXPECT_FALSE(PlatIntersectRect(&r, nullptr, &r));
    EXPECT_FALSE(PlatIntersectRect(&r, &r, nullptr));
    EXPECT_FALSE(PlatPtInRect(nullptr, KZPoint{1, 1}));
    // The one call here that answers true: a missing rectangle counts as empty.
    EXPECT_TRUE(PlatIsRectEmpty(nullptr));
    EXPECT_FALSE(PlatSetRect(nullptr, 1, 2, 3, 4));
}

}  // namespace
