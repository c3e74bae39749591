// The layout rules and numeric helpers of scaling as pure functions: saturating trunc, the
// factor test, and the rectangle the scale step computes from design values and anchors.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "elements/geometry.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Trunc, TruncatesTowardZeroAndSaturatesOutsideTheRange) {
    struct Case {
        double v;
        int32_t expected;
    };
    const Case cases[] = {
        {0.0, 0},          {-0.0, 0},          {2.9, 2},
        {-2.9, -2},        {-0.9, 0},          {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX}, {2147483648.0, INT32_MAX}, {1e300, INT32_MAX},
        {kInf, INT32_MAX}, {-2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN},
        {-2147483649.0, INT32_MIN}, {-1e300, INT32_MIN}, {-kInf, INT32_MIN},
        {kNaN, 0},         {1e-300, 0},        {DBL_MIN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncToInt32(c.v), c.expected) << c.v;
}

TEST(Factor, BelowAThousandthNotANumberAndInfinityAreTooSmall) {
    for (double f : {0.0, -0.0, 0.000999, -1.0, 1e-300, kNaN, -kNaN, kInf, -kInf}) {
        EXPECT_TRUE(FactorTooSmall(f)) << f;
    }
    for (double f : {0.001, 0.0010000001, 0.5, 1.0, 1e300, DBL_MAX}) EXPECT_FALSE(FactorTooSmall(f)) << f;
}

// Inputs as the fit example has them: a container designed at 800 x 600, now 400 x 600, t = 0.5.
LayoutInputs Example(KZPoint pos, KZSize size, int l, int t, int r, int b) {
    LayoutInputs in = {};
    in.t = 0.5;
    in.designPos = pos;
    in.designSize = size;
    in.parentDesignSize = KZSize{800, 600};
    in.parentSize = KZSize{400, 600};
    in.bind[0] = static_cast<uint8_t>(l);
    in.bind[1] = static_cast<uint8_t>(t);
    in.bind[2] = static_cast<uint8_t>(r);
    in.bind[3] = static_cast<uint8_t>(b);
    return in;
}

std::string Placed(const LayoutInputs& in) {
    KZPoint pos = {-7, -7};
    KZSize size = {-7, -7};
    switch (ComputeLayout(in, &pos, &size)) {
        case LayoutOutcome::kNoHeight:
            return "no height";
        case LayoutOutcome::kNoWidth:
            return "no width";
        case LayoutOutcome::kPlaced:
            break;
    }
    return std::to_string(pos.x) + "," + std::to_string(pos.y) + " " + std::to_string(size.cx) + "x" +
           std::to_string(size.cy);
}

TEST(Layout, AnchorsPlaceTheElementInsideItsContainersActualSize) {
    struct Case {
        const char* name;
        KZPoint pos;
        KZSize size;
        int l, t, r, b;
        const char* expected;
    };
    const Case cases[] = {
        {"unanchored", {100, 100}, {200, 50}, 0, 0, 0, 0, "50,50 100x25"},
        {"leftTopAlone", {100, 100}, {200, 50}, 1, 1, 0, 0, "50,50 100x25"},
        {"rightOnly", {700, 10}, {100, 30}, 0, 0, 1, 0, "350,5 50x15"},
        {"leftRight", {100, 100}, {600, 50}, 1, 0, 1, 0, "50,50 300x25"},
        {"bottomOnly", {100, 100}, {200, 50}, 0, 0, 0, 1, "50,350 100x25"},
        {"topBottom", {100, 100}, {200, 50}, 0, 1, 0, 1, "50,50 100x325"},
        {"leftRightWithoutDesignWidth", {100, 100}, {0, 50}, 1, 0, 1, 0, "no width"},
        {"flatDesign", {100, 10}, {200, 1}, 0, 0, 0, 0, "no height"},
        // Both extents fail: the height is decided first.
        {"nothingAtAll", {0, 0}, {0, 0}, 0, 0, 0, 0, "no height"},
        {"negativeDesignHeight", {100, 100}, {200, -50}, 0, 0, 0, 0, "no height"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Placed(Example(c.pos, c.size, c.l, c.t, c.r, c.b)), c.expected) << c.name;
    }
}

TEST(Layout, TheWidthLimitAppliesAboveTheRatioAndIsPlacedByHalg) {
    struct Case {
        int32_t maxr, halg;
        const char* expected;
    };
    const Case cases[] = {
        {80, 1, "50,50 240x25"},  {80, 2, "110,50 240x25"}, {80, 0, "80,50 240x25"},
        {80, -3, "80,50 240x25"}, {100, 2, "50,50 300x25"}, {101, 0, "50,50 300x25"},
        {0, 2, "50,50 300x25"},   {1, 0, "198,50 3x25"},    {INT32_MIN, 1, "no width"},
        {INT32_MAX, 0, "50,50 300x25"},
    };
    for (const Case& c : cases) {
        LayoutInputs in = Example({100, 100}, {600, 50}, 1, 0, 1, 0);
        in.maxr = c.maxr;
        in.halg = c.halg;
        EXPECT_EQ(Placed(in), c.expected) << c.maxr << " " << c.halg;
    }
}

TEST(Layout, ALimitWiderThanTheStretchedSpanIsCentredWithTheHalvingTowardZero) {
    // h = trunc(25.5) - 0 = 25 falls short of 51 x 0.5, so the ratio (299 / 600) / (25 / 51)
    // is above 1.0 while the limited width 300 exceeds the stretched span 50..349.
    const struct {
        int32_t halg;
        const char* expected;
    } cases[] = {{0, "50,0 300x25"}, {1, "50,0 300x25"}, {2, "49,0 300x25"}};
    for (const auto& c : cases) {
        LayoutInputs in = Example({100, 0}, {600, 51}, 1, 0, 1, 0);
        in.parentSize = KZSize{399, 600};
        in.maxr = 100;
        in.halg = c.halg;
        EXPECT_EQ(Placed(in), c.expected) << c.halg;
    }
}

TEST(Layout, IntegerSumsWrapInThirtyTwoBitsBeforeScaling) {
    // oy + dh wraps to INT32_MIN: the bottom is far above the top.
    EXPECT_EQ(Placed(Example({0, INT32_MAX}, {10, 1}, 0, 0, 0, 0)), "no height");
    // pdw - dw - ox and pdw - ox wrap around to large negative distances, which put the
    // element near the top of the 32-bit range instead of below its bottom.
    LayoutInputs in = Example({INT32_MIN, 0}, {10, 10}, 0, 0, 1, 0);
    in.t = 1.0;
    EXPECT_EQ(Placed(in), "2147483248,0 10x10");
    // Huge factors saturate every edge at the same end: nothing is left.
    in = Example({1, 1}, {1, 1}, 0, 0, 0, 0);
    in.t = 1e300;
    EXPECT_EQ(Placed(in), "no height");
}

}  // namespace
