// Extreme factors, sizes and positions through every geometry step: nothing may overflow,
// divide by zero or convert out of range (the sanitizer build stops on any of it), and the
// results keep their invariants: an element laid out without an explicit size is either
// collapsed to (0, 0) or has a positive width and height.
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "elements/geometry.h"
#include "support/geometry_fixture.h"

namespace {

using geo::Data;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const double kFactors[] = {0.0, -0.0, -1.0, kNaN, kInf, -kInf, 1e300, -1e300, 1e-300,
                           0.000999, 0.001, 1.0, 3.7, DBL_MAX, DBL_MIN};
const int32_t kNumbers[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, 600, INT32_MAX - 1, INT32_MAX};

// A root with an environment and one child for every anchor combination, each at an extreme
// design rectangle and with a drawable and a placed object at extreme positions.
class Extremes : public geo::GeometryTest {
protected:
    void SetUp() override {
        geo::GeometryTest::SetUp();
        rec::Log().enabled = false;  // tens of thousands of messages per case
        root = Node("root", nullptr, 0, 0, 800, 600);
        Data(root)->env = Env("E");
        for (int bits = 0; bits < 16; ++bits) {
            const int32_t a = kNumbers[bits % 8], b = kNumbers[(bits * 3 + 1) % 8];
            Handle* child = Node("c" + std::to_string(bits), root, a, b, kNumbers[(bits + 5) % 8],
                                 kNumbers[(bits + 2) % 8]);
            SetBind(child, bits & 1, bits & 2, bits & 4, bits & 8);
            Data(child)->maxr = kNumbers[(bits + 3) % 8];
            Data(child)->halg = bits % 3;
            Object("o" + std::to_string(bits), child, 0, KZPoint{b, a});
            Object("k" + std::to_string(bits), child, 2, KZPoint{a, b});
            Node("g" + std::to_string(bits), child, b, a, a, b);
            children.push_back(child);
        }
    }
    // Every child that was laid out (not left untouched by a collapsed root) is collapsed or
    // positive in both extents.
    void ExpectSoundChildren(const std::string& what) {
        for (Handle* c : children) {
            const KZSize s = Data(c)->size;
            EXPECT_TRUE((s.cx == 0 && s.cy == 0) || (s.cx > 0 && s.cy > 0)) << what << " " << Size(c);
        }
    }
    // A child chosen by the low bits of a number.
    Handle* Pick(int32_t v) const { return children[static_cast<uint32_t>(v) & 15u]; }
    Handle* root = nullptr;
    std::vector<Handle*> children;
};

TEST_F(Extremes, FitByEveryPairOfFactors) {
    for (double sx : kFactors) {
        for (double sy : kFactors) {
            SetRect(root, 0, 0, 800, 600);
            const double f[2] = {sx, sy};
            const KZWord answer = Elem(root, ELEM_FIT, W(f), 0);
            const std::string what = std::to_string(sx) + " " + std::to_string(sy);
            if (FactorTooSmall(sx) || FactorTooSmall(sy)) {
                EXPECT_EQ(answer, 1) << what;
                EXPECT_EQ(Size(root), "0,0") << what;
            } else if (answer == 0) {
                ExpectSoundChildren(what);
            }
            double s[2];
            EXPECT_EQ(Elem(children[3], ELEM_GET_ROOT_SCALE, 0, W(s)), 1);
            Elem(children[5], ELEM_RESCALE);
        }
    }
}

TEST_F(Extremes, FitToEverySizeFromEveryDesignSize) {
    for (int32_t dw : kNumbers) {
        for (int32_t dh : kNumbers) {
            for (int32_t w : kNumbers) {
                for (int32_t h : {INT32_MIN, 0, 1, INT32_MAX}) {
                    SetDesign(root, 0, 0, dw, dh);
                    SetRect(root, 0, 0, 5, 5);
                    const KZSize target{w, h};
                    const KZWord answer = Elem(root, ELEM_FIT, 0, W(&target));
                    if (w <= 0 || h <= 0) {
                        EXPECT_EQ(answer, 1);
                        EXPECT_EQ(Size(root), "0,0");
                    }
                    if (answer == 0) {
                        EXPECT_EQ(Data(root)->size.cx, w);
                        ExpectSoundChildren(std::to_string(dw) + "x" + std::to_string(dh));
                    }
                    double s[2];
                    Elem(children[9], ELEM_GET_ROOT_SCALE, 0, W(s));
                    Elem(children[9], ELEM_RESCALE);
                    Elem(root, ELEM_RESCALE);
                }
            }
        }
    }
}

TEST_F(Extremes, MovesResizesClipsAndHitTestsAtThe32BitEnds) {
    for (int32_t x : kNumbers) {
        for (int32_t y : kNumbers) {
            const KZPoint p{x, y};
            const KZSize s{y, x};
            const KZRect bound{x, y, y, x};
            EXPECT_EQ(Elem(root, ELEM_MOVE, 0, W(&p)), 1);
            EXPECT_EQ(Elem(root, ELEM_RESIZE, 0, W(&s)), 1);
            EXPECT_EQ(Elem(Pick(x), ELEM_PUT_POS, 0, W(&p)), 1);
            EXPECT_EQ(Elem(Pick(y), ELEM_RESIZE, 0, W(&s)), 1);
            EXPECT_EQ(Elem(root, ELEM_OFFSET, 0, W(&p)), 1);
            EXPECT_EQ(Elem(root, ELEM_OFFSET_DEEP, 0, W(&p)), 1);
            EXPECT_EQ(Elem(root, ELEM_CLIP, 0, W(&bound)), 1);
            EXPECT_EQ(Elem(Pick(x ^ y), ELEM_CLIP), 1);
            for (Handle* c : children) Elem(c, ELEM_HIT_TEST, 0, W(&p));
            Elem(root, ELEM_MAKE_RELATIVE);
            EXPECT_EQ(Elem(root, ELEM_INVALIDATE), 0);
        }
    }
}

TEST_F(Extremes, ScaleStepsWithExtremeFactorsAndExplicitSizes) {
    for (double sx : kFactors) {
        for (int32_t w : kNumbers) {
            const double f[2] = {sx, 1.0};
            const KZSize s{w, w};
            EXPECT_EQ(Elem(Pick(w), ELEM_APPLY_SCALE, W(f), W(&s)), 1);
            EXPECT_EQ(Elem(Pick(w ^ 1), ELEM_APPLY_SCALE, W(f), 0), 1);
            if (FactorTooSmall(sx)) {
                EXPECT_EQ(Size(Pick(w ^ 1)), "0,0");
            }
        }
    }
}

}  // namespace
