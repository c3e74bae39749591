// Regions of the headless platform: the exact canonical rectangle lists behind the results
// of CombineRgn, handle checks and the live count.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "kzui/headless.h"
#include "platform/platform.h"

namespace {

// Rectangles as {left, top, right, bottom}, which compare and print as they are.
using Rects = std::vector<std::array<int32_t, 4>>;

// Reads at most 32 rectangles, while n is the region's full count and may be larger, so the loop
// checks both limits. A region with more than 32 rectangles comes back cut short, so expected
// lists must stay within that size.
Rects RectsOf(KZRegion r) {
    KZRect buf[32];
    int32_t n = KZHRegionRects(r, buf, 32);
    Rects out;
    for (int32_t i = 0; i < n && i < 32; ++i)
        out.push_back({buf[i].left, buf[i].top, buf[i].right, buf[i].bottom});
    return out;
}

// A region made of the union of the rectangles given (in the order given).
KZRegion Union(const Rects& parts) {
    // Starts from an empty region, so an empty parts list yields an empty region rather than a
    // null handle. The caller owns the result and must delete it, or the live counts checked by
    // the tests will not balance.
    KZRegion out = PlatCreateRectRgn(0, 0, 0, 0);
    for (const auto& p : parts) {
        KZRegion r = PlatCreateRectRgn(p[0], p[1], p[2], p[3]);
        // The destination is also the first source, so the union accumulates in place. The piece
        // can be deleted straight afterwards, and only out outlives the loop.
        PlatCombineRgn(out, out, r, KZ_RGN_OR);
        PlatDeleteRegion(r);
    }
    return out;
}

// One row of the table: a and b are piece lists that go through Union, result is the value the
// combine call must return, and expected is the exact list in order, not just the same area.
struct CombineCase {
    const char* name;
    Rects a, b;
    int32_t mode;
    int32_t result;
    Rects expected;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.name; }

class CombineTable : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTable, GivesTheCanonicalRectangles) {
    const CombineCase& c = GetParam();
    const int32_t live = KZHLiveRegions();
    // The destination starts as a non-empty 1 by 1 region, so a combine that left old contents
    // behind would fail the cases that expect an empty list.
    KZRegion a = Union(c.a), b = Union(c.b), out = PlatCreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(PlatCombineRgn(out, a, b, c.mode), c.result);
    EXPECT_EQ(RectsOf(out), c.expected);
    for (KZRegion r : {a, b, out}) EXPECT_EQ(PlatDeleteRegion(r), 1);
    EXPECT_EQ(KZHLiveRegions(), live);
}

// Expected lists run in horizontal bands from top to bottom, and left to right within a band.
// OrOverlapping changes columns at y 5 and 10: only a covers 0 to 5, both together span x 0 to 15
// from 5 to 10, and only b covers 10 to 15. Neighbouring bands with identical columns merge, which
// is why LShapeClosedIsOne ends as a single rectangle.
const CombineCase kCombine[] = {
    {"OrOverlapping", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, KZ_RGN_OR, KZ_COMPLEXREGION,
     {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
    {"OrSideBySideIsOne", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, KZ_RGN_OR, KZ_SIMPLEREGION,
     {{0, 0, 20, 10}}},
    {"OrStackedIsOne", {{0, 0, 10, 10}}, {{0, 10, 10, 20}}, KZ_RGN_OR, KZ_SIMPLEREGION,
     {{0, 0, 10, 20}}},
    {"OrApart", {{0, 0, 10, 10}}, {{20, 0, 30, 10}}, KZ_RGN_OR, KZ_COMPLEXREGION,
     {{0, 0, 10, 10}, {20, 0, 30, 10}}},
    {"OrInsideIsTheOuter", {{0, 0, 50, 50}}, {{10, 10, 20, 20}}, KZ_RGN_OR, KZ_SIMPLEREGION,
     {{0, 0, 50, 50}}},
    {"AndOverlapping", {{0, 0, 10, 10}}, {{5, 5, 15, 15}}, KZ_RGN_AND, KZ_SIMPLEREGION,
     {{5, 5, 10, 10}}},
    {"AndTouching", {{0, 0, 10, 10}}, {{10, 0, 20, 10}}, KZ_RGN_AND, KZ_NULLREGION, {}},
    {"DiffHole", {{0, 0, 20, 20}}, {{5, 5, 15, 15}}, KZ_RGN_DIFF, KZ_COMPLEXREGION,
     {{0, 0, 20, 5}, {0, 5, 5, 15}, {15, 5, 20, 15}, {0, 15, 20, 20}}},
    {"DiffCovered", {{5, 5, 10, 10}}, {{0, 0, 20, 20}}, KZ_RGN_DIFF, KZ_NULLREGION, {}},
    {"DiffHalf", {{0, 0, 20, 10}}, {{10, 0, 30, 10}}, KZ_RGN_DIFF, KZ_SIMPLEREGION,
     {{0, 0, 10, 10}}},
    {"DiffNothing", {{0, 0, 20, 10}}, {}, KZ_RGN_DIFF, KZ_SIMPLEREGION, {{0, 0, 20, 10}}},
    {"XorSame", {{0, 0, 10, 10}}, {{0, 0, 10, 10}}, KZ_RGN_XOR, KZ_NULLREGION, {}},
    {"XorOverlapping", {{0, 0, 10, 10}}, {{5, 0, 15, 10}}, KZ_RGN_XOR, KZ_COMPLEXREGION,
     {{0, 0, 5, 10}, {10, 0, 15, 10}}},
    {"CopyIgnoresB", {{1, 2, 3, 4}}, {{0, 0, 100, 100}}, KZ_RGN_COPY, KZ_SIMPLEREGION,
     {{1, 2, 3, 4}}},
    {"CopyEmpty", {}, {{0, 0, 100, 100}}, KZ_RGN_COPY, KZ_NULLREGION, {}},
    {"LShapeClosedIsOne", {{0, 0, 10, 5}, {0, 5, 5, 10}}, {{5, 5, 10, 10}}, KZ_RGN_OR,
     KZ_SIMPLEREGION, {{0, 0, 10, 10}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CombineTable, ::testing::ValuesIn(kCombine),
                         [](const ::testing::TestParamInfo<CombineCase>& i) {
                             // The name becomes part of the test's full name, so googletest needs
                             // it to be unique in the table and made of letters, digits and
                             // underscores.
                             return i.param.name;
                         });

TEST(HeadlessRegions, EqualAreasHaveEqualRectangles) {
    // One L-shaped area, assembled from different pieces in different orders.
    KZRegion a = Union({{0, 0, 20, 10}, {0, 10, 10, 20}});
    // The top row arrives here as two halves, x 0 to 10 and 10 to 20, and must still fuse into the
    // one 20 wide rectangle that the first assembly starts with.
    KZRegion b = Union({{0, 10, 10, 20}, {10, 0, 20, 10}, {0, 0, 10, 10}});
    KZRegion c = Union({{0, 0, 10, 20}, {10, 0, 20, 10}});
    EXPECT_EQ(RectsOf(a), RectsOf(b));
    EXPECT_EQ(RectsOf(a), RectsOf(c));
    EXPECT_EQ(RectsOf(a), (Rects{{0, 0, 20, 10}, {0, 10, 10, 20}}));
    for (KZRegion r : {a, b, c}) PlatDeleteRegion(r);
}

TEST(HeadlessRegions, VisibleRegionsOfStackedRectangles) {
    // Front to back: each rectangle minus what the ones in front cover.
    const KZRect stack[] = {{50, 50, 150, 150}, {0, 0, 100, 100}, {0, 0, 200, 200}};
    // For the second square, the front one hides x 50 to 100 from y 50 down, leaving the full
    // width for y 0 to 50 and only x 0 to 50 for y 50 to 100.
    const Rects expected[] = {
        {{50, 50, 150, 150}},
        {{0, 0, 100, 50}, {0, 50, 50, 100}},
        {{100, 0, 200, 50}, {150, 50, 200, 100}, {0, 100, 50, 150}, {150, 100, 200, 150},
         {0, 150, 200, 200}},  // bands with different columns stay apart
    };
    const int32_t live = KZHLiveRegions();
    KZRegion covered = PlatCreateRectRgn(0, 0, 0, 0);
    for (size_t i = 0; i < 3; ++i) {
        const KZRect& s = stack[i];
        KZRegion r = PlatCreateRectRgn(s.left, s.top, s.right, s.bottom);
        // The subtraction must come before the union below: once r had been added to covered,
        // subtracting covered would leave nothing. Adding just the visible remainder is enough,
        // because the part removed is already in covered.
        PlatCombineRgn(r, r, covered, KZ_RGN_DIFF);
        PlatCombineRgn(covered, covered, r, KZ_RGN_OR);
        EXPECT_EQ(RectsOf(r), expected[i]) << i;
        PlatDeleteRegion(r);
    }
    // The last square contains the other two, so the accumulated cover must collapse back to one
    // rectangle with no seams left from the pieces.
    EXPECT_EQ(RectsOf(covered), (Rects{{0, 0, 200, 200}}));
    PlatDeleteRegion(covered);
    EXPECT_EQ(KZHLiveRegions(), live);
}

TEST(HeadlessRegions, CornersInEitherOrderAndEmptyRectangles) {
    // Both pairs of corners are reversed here, 10 before 0 and 20 before 5, and are expected back
    // sorted.
    KZRegion r = PlatCreateRectRgn(10, 20, 0, 5);
    EXPECT_EQ(RectsOf(r), (Rects{{0, 5, 10, 20}}));
    KZRegion flat = PlatCreateRectRgn(0, 5, 10, 5);
    // Zero height still gives a real handle to an empty region, which can be combined and must be
    // deleted. The assertion stops the test here if that fails, since the calls below use the
    // handle.
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(KZHRegionRects(flat, nullptr, 0), 0);
    EXPECT_EQ(PlatCombineRgn(flat, flat, r, KZ_RGN_AND), KZ_NULLREGION);
    PlatDeleteRegion(r);
    PlatDeleteRegion(flat);
}

TEST(HeadlessRegions, BadHandlesAndModesAnswerError) {
    const int32_t live = KZHLiveRegions();
    KZRegion a = PlatCreateRectRgn(0, 0, 10, 10);
    KZRegion dead = PlatCreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(KZHLiveRegions(), live + 2);
    EXPECT_EQ(PlatDeleteRegion(dead), 1);
    EXPECT_EQ(PlatDeleteRegion(dead), 0);
    // The deleted handle is tried in turn as first source, second source and destination; each
    // must be refused without changing a, which is checked further down.
    EXPECT_EQ(PlatCombineRgn(a, dead, a, KZ_RGN_OR), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(a, a, dead, KZ_RGN_OR), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(dead, a, a, KZ_RGN_OR), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(a, a, a, 0), KZ_RGN_ERROR);
    EXPECT_EQ(PlatCombineRgn(a, a, a, 6), KZ_RGN_ERROR);
    // Copy mode does not need the second source, so null is accepted there, and copying a region
    // onto itself keeps its contents.
    EXPECT_EQ(PlatCombineRgn(a, a, nullptr, KZ_RGN_COPY), KZ_SIMPLEREGION);
    EXPECT_EQ(RectsOf(a), (Rects{{0, 0, 10, 10}})) << "failed calls left it alone";
    EXPECT_EQ(KZHRegionRects(dead, nullptr, 0), 0);
    EXPECT_EQ(PlatDeleteRegion(nullptr), 0);
    // A window handle is not a region.
    KZRegion notRegion = reinterpret_cast<KZRegion>(KZHCreateWindow(
        [](KZWindow, uint32_t, uintptr_t, intptr_t) -> KZWord { return 0; }, 0, 0, 1, 1));
    EXPECT_EQ(PlatDeleteRegion(notRegion), 0);
    KZHReset();
    PlatDeleteRegion(a);
    EXPECT_EQ(KZHLiveRegions(), live);
}

TEST(HeadlessRegions, RectangleCopyStopsAtTheRoomGiven) {
    KZRegion r = Union({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}});
    KZRect two[2] = {};
    // The return value is the full count of 3 although just two entries fit, so a caller can
    // detect a short buffer by comparing it with the room given.
    EXPECT_EQ(KZHRegionRects(r, two, 2), 3);
    EXPECT_EQ(two[1].left, 20);
    EXPECT_EQ(two[1].right, 30);
    PlatDeleteRegion(r);
}

}  // namespace
