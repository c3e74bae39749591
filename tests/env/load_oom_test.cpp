// Exhausted memory at every allocation of a load, a paint that runs both passes, and the
// release: allocation N fails, alone or with every later one, for N = 1, 2, ... until the
// scenario runs through without reaching it. At every N nothing crashes, nothing is left
// allocated, and the window lists exactly what it listed before, plus the new environment
// only when KZCreateEnv answered one.
#include <gtest/gtest.h>

#include "support/env_fixture.h"
#include "support/layout_files.h"

namespace {

using envtest::W;
using envtest::Wide;

#define DRAWN_TYPE KZ_FOURCC('d', 'r', 'w', 'n')

// A widget with one drawable of its own, made at init (or none, when that fails).
struct DrawnData {
    Handle* drawable;
};
ClassDesc gDrawn = {nullptr, 0, 0, 0, sizeof(DrawnData), nullptr, nullptr, nullptr, nullptr, nullptr};

DrawnData* DrawnOf(Handle* h) { return static_cast<DrawnData*>(CKZGetObjDataC(&gDrawn, h)); }

KZWord KZ_CALL DrawnInit(Handle* self) {
    DrawnOf(self)->drawable = rec::MakeAttached("drawable", 0);
    return 1;
}
KZWord KZ_CALL DrawnFinish(Handle* self) {
    Handle* d = DrawnOf(self)->drawable;
    DrawnOf(self)->drawable = nullptr;
    KZRelease(d);
    return 1;
}
KZWord KZ_CALL DrawnProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && (selector == ELEM_COUNT_ATTACHED || selector == ELEM_GET_ATTACHED) && a == 0) {
        Handle* d = DrawnOf(self)->drawable;
        if (selector == ELEM_COUNT_ATTACHED) return d ? 1 : 0;
        return b == 0 ? W(d) : 0;
    }
    return gDrawn.inheritedProc(self, family, selector, a, b);
}

const char kLayout[] =
    "cata { elem { name { main } visi { 2 } size { x { 300 } y { 200 } } }\n"
    "  drwn { name { a } visi { 2 } size { x { 10 } y { 10 } } }\n"
    "  cata { elem { name { inner } } drwn { name { b } } drwn { name { c } } }\n"
    "}\n";

class LoadOomTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        gDrawn.init = DrawnInit;
        gDrawn.finish = DrawnFinish;
        gDrawn.messageProc = DrawnProc;
        ASSERT_EQ(RegisterCKZClass(DRAWN_TYPE, TYPE_ELEM, &gDrawn), 1);
        existing = EnvWithRoot("existing", window, 0, 0, 400, 400);
        base = files.Write(kLayout);
        // One clean run first: the handle pool keeps the blocks it grew.
        EXPECT_TRUE(Scenario());
    }

    // Loads, paints with both passes due, releases; answers whether the load succeeded.
    bool Scenario() {
        Handle* env = KZCreateEnv(window, Wide(base));
        if (!env) {
            EXPECT_EQ(CountEnvs(window), 1);
            EXPECT_EQ(FindEnvAt(window, KZPoint{1, 1}), existing);
            return false;
        }
        EXPECT_EQ(CountEnvs(window), 2);
        EXPECT_EQ(FindEnvAt(window, KZPoint{1, 1}), env);
        Paint(env);
        KZRelease(env);
        EXPECT_EQ(CountEnvs(window), 1);
        return true;
    }

    void Sweep(bool persistent, int32_t limit) {
        const int32_t live = PlatLiveAllocations();
        bool reached = true;
        for (int32_t n = 1; n <= limit && reached; ++n) {
            SCOPED_TRACE(::testing::Message() << "failing allocation " << n
                                              << (persistent ? " and every later one" : ""));
            PlatFailAllocations(n, persistent ? 1 : 0);
            Scenario();
            // While injection is armed and not yet reached, one more allocation still works.
            void* probe = PlatHeapAlloc(1);
            reached = probe == nullptr || !persistent;
            PlatHeapFree(probe);
            PlatFailAllocations(0, 0);
            ASSERT_EQ(PlatLiveAllocations(), live);
            ASSERT_EQ(CountEnvs(window), 1);
            swept = n;
        }
        EXPECT_FALSE(persistent && reached) << "the scenario never ran through";
    }

    Handle* existing = nullptr;
    envtest::LayoutFiles files;
    std::u16string base;
    int32_t swept = 0;
};

TEST_F(LoadOomTest, EveryAllocationFromNOnFails) { Sweep(true, 5000); }

TEST_F(LoadOomTest, OneAllocationFails) {
    Sweep(true, 5000);  // counts the scenario's allocations
    const int32_t total = swept;
    Sweep(false, total);
    EXPECT_EQ(swept, total);
    EXPECT_TRUE(Scenario()) << "and it still works";
}

}  // namespace
