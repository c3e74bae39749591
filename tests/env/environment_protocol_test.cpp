// The environment's side of its protocol as its callers see it: the order of the passes and the
// draw within one paint, what the paint window slot and the slot callback see, what the
// rebuild asks of the tree, the root hand-over when the new root is refused, the order of the
// steps of an environment's destruction, and invalidation of a real window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/logging_env.h"
#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::H;
using envtest::W;
using rec::Log;

class EnvironmentProtocolTest : public envtest::EnvTest {
protected:
    void SetUp() override {
        EnvTest::SetUp();
        rec::SetLabel(window, "W");
        KZUISetCallBack(rec::RecordingSlotCallback);
    }
    void TearDown() override {
        KZUISetCallBack(nullptr);
        EnvTest::TearDown();
    }
};

// One paint with both passes due: the rebuild's questions and additions, then the redraw's
// clip, then the shown question, the paint window claimed (reported to the slot callback),
// and the draw last.
TEST_F(EnvironmentProtocolTest, APaintRunsRebuildThenRedrawThenClaimsTheWindowThenDraws) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    rec::AddAttached(root, 0, Attached("r1", 0));
    Base(env, ENV_MARK_REBUILD);
    Base(env, ENV_MARK_REDRAW);
    Log().Clear();
    EXPECT_EQ(Paint(env, false, KZRect{1, 2, 30, 40}), 1);
    EXPECT_THAT(conf::LinesStarting({"env.root ELEM_COUNT_ATTACHED 0", "env.root ELEM_GET_ATTACHED 0",
                                     "canvas", "env.root ELEM_CLIP", "env.root ELEM_IS_SHOWN",
                                     "slots"}),
                ElementsAre("env.root ELEM_COUNT_ATTACHED 0", "env.root ELEM_GET_ATTACHED 0 0",
                            "canvas CANVAS_ADD r1", "env.root ELEM_CLIP null",
                            "env.root ELEM_IS_SHOWN", "slots SLOT_CB 3 W 0",
                            "canvas CANVAS_DRAW 1,2,30,40"));
}

// The rebuild asks for kind 0 only, every index up to the count (null answers skipped), of
// every element of the walk, sub-elements included; a redraw mark alone asks nothing of them.
TEST_F(EnvironmentProtocolTest, TheRebuildAsksEveryElementForItsKindZeroObjectsOnly) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Handle* a = Widget("a");
    rec::AddAttached(a, 1, Attached("a.size", 1));
    rec::AddAttached(a, 2, Attached("a.placed", 2));
    rec::AddAttached(a, 0, nullptr);
    rec::AddAttached(a, 0, Attached("a1", 0));
    Handle* sub = Widget("sub");
    rec::AddSubElement(a, sub);
    Attach(a, root);
    Paint(env);
    Base(env, ENV_MARK_REBUILD);
    Log().Clear();
    Paint(env);
    EXPECT_THAT(conf::LinesStarting({"a ELEM_COUNT_ATTACHED", "a ELEM_GET_ATTACHED",
                                     "sub ELEM_COUNT_ATTACHED", "sub ELEM_GET_ATTACHED",
                                     "canvas CANVAS_ADD"}),
                ElementsAre("a ELEM_COUNT_ATTACHED 0", "a ELEM_GET_ATTACHED 0 0",
                            "a ELEM_GET_ATTACHED 0 1", "canvas CANVAS_ADD a1",
                            "sub ELEM_COUNT_ATTACHED 0"));
    Base(env, ENV_MARK_REDRAW);
    Log().Clear();
    Paint(env);
    EXPECT_TRUE(conf::LinesStarting({"a ELEM_COUNT_ATTACHED 0", "canvas CANVAS_ADD"}).empty());
}

// A hidden root: the passes run, nothing is drawn, and the paint window slot keeps whatever it
// held, a window of another environment included; no slot callback either.
TEST_F(EnvironmentProtocolTest, AHiddenRootLeavesThePaintWindowSlotAsItWas) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Switches(root, TRI_OFF, TRI_ON);
    KZUISetGValue(GV_PAINT_WINDOW, 0x5150);
    Base(env, ENV_MARK_REBUILD);
    Base(env, ENV_MARK_REDRAW);
    Log().Clear();
    EXPECT_EQ(Paint(env), 1);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0x5150);
    EXPECT_TRUE(Log().Lines({"CANVAS_DRAW", "SLOT_CB"}).empty());
    EXPECT_EQ(EnvFlags(env), 0u);
    KZUISetGValue(GV_PAINT_WINDOW, 0);
}

// The quiet paint draws with the same a and b and leaves the slot alone, whatever it holds.
TEST_F(EnvironmentProtocolTest, AQuietPaintDrawsAlikeAndLeavesAnyPaintWindowInPlace) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Paint(env);
    KZUISetGValue(GV_PAINT_WINDOW, 0x5150);
    Log().Clear();
    PaintContext pc = {0, 0, KZRect{3, 4, 5, 6}, nullptr};
    EXPECT_EQ(Base(env, ENV_PAINT_QUIET, 77, W(&pc)), 1);
    EXPECT_THAT(Log().Lines({"CANVAS_DRAW", "SLOT_CB"}), ElementsAre("canvas CANVAS_DRAW 3,4,5,6"));
    EXPECT_EQ(Log().Entries().back().a, 77);
    EXPECT_EQ(Log().Entries().back().b, W(&pc));
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0x5150);
    KZUISetGValue(GV_PAINT_WINDOW, 0);
}

// A refused new root: the old one (shared) was told and let go first; the refused element is
// neither retained nor told.
TEST_F(EnvironmentProtocolTest, ARefusedRootIsNeitherRetainedNorToldAndTheOldOneIsGone) {
    Handle* env = NewEnv("env");
    Handle* old = Widget("old", REC_TYPE_CONTAINER);
    Base(env, ENV_SET_ROOT, 0, W(old));
    Handle* plain = Widget("plain");
    Log().Clear();
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(plain)), 0);
    EXPECT_THAT(Log().Lines({"ELEM_SET_ENV"}), ElementsAre("old ELEM_SET_ENV null"));
    EXPECT_TRUE(Log().LinesOf("plain").empty());
    EXPECT_EQ(RootOf(env), nullptr);
    EXPECT_EQ(KZRetainCount(old), 1);
    EXPECT_EQ(KZRetainCount(plain), 1);
    EXPECT_EQ(Elem(old, ELEM_GET_ENV), 0);
}

// Replacing a shared root: the old tree is told it has no environment before the new one is
// told its environment.
TEST_F(EnvironmentProtocolTest, ReplacingASharedRootTellsTheOldTreeFirst) {
    Handle* env = NewEnv("env");
    Handle* first = Widget("first", REC_TYPE_CONTAINER);
    Handle* second = Widget("second", REC_TYPE_CONTAINER);
    Base(env, ENV_SET_ROOT, 0, W(first));
    Log().Clear();
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(second)), 1);
    EXPECT_THAT(conf::LinesStarting({"first ELEM_SET_ENV", "second ELEM_SET_ENV"}),
                ElementsAre("first ELEM_SET_ENV null", "second ELEM_SET_ENV env"));
    EXPECT_EQ(KZRetainCount(first), 1);
    EXPECT_EQ(KZRetainCount(second), 2);
    EXPECT_EQ(EnvFlags(env), ENVF_REBUILD | ENVF_REDRAW);
}

// Destruction: the canvas goes first, then the root is given up (a shared one is told), and
// the environment is still registered while the root is told; unregistered at the end.
TEST_F(EnvironmentProtocolTest, DestructionReleasesTheCanvasThenTheRootThenUnregisters) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Handle* canvas = CanvasOf(env);
    ASSERT_NE(canvas, nullptr);
    KZRetain(canvas);
    int32_t canvasCountWhenToldRoot = -1;
    int32_t registeredWhenToldRoot = -1;
    rec::SetHook(root, [&](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_ENV && canvasCountWhenToldRoot < 0) {
            canvasCountWhenToldRoot = KZRetainCount(canvas);
            registeredWhenToldRoot = CountEnvs(window);
        }
        return false;
    });
    Disown(env);
    KZRelease(env);
    EXPECT_EQ(canvasCountWhenToldRoot, 1) << "the environment let its canvas go first";
    EXPECT_EQ(registeredWhenToldRoot, 1) << "unregistration is the last step";
    EXPECT_EQ(CountEnvs(window), 0);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0);
    rec::SetHook(root, [](Handle*, uint32_t, uint32_t, KZWord, KZWord, KZWord*) { return false; });
    KZRelease(canvas);
}

// ELEM_NOTIFY alone is forwarded; with no root it answers 0 too. Other element messages are
// answered with 0 and reach nobody.
TEST_F(EnvironmentProtocolTest, OnlyNotifyIsForwardedToTheRoot) {
    Handle* bare = NewEnv("bare");
    EXPECT_EQ(KZInterface(bare, FAM_ELEM, ELEM_NOTIFY, 5, 6), 0);
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Log().Clear();
    KZPoint p{1, 1};
    EXPECT_EQ(KZInterface(env, FAM_ELEM, ELEM_HIT_TEST, 0, W(&p)), 0);
    EXPECT_EQ(KZInterface(env, FAM_ELEM, ELEM_IS_SHOWN, 0, 0), 0);
    EXPECT_TRUE(conf::LinesAbout({"env.root"}).empty());
}

// Invalidation claims the paint window (reported to the slot callback) before the window is
// invalidated; the window's update rectangle is the rectangle given, or the client area.
struct InvalidateCase {
    const char* name;
    bool withRect;
    KZRect rect;
    KZRect expected;
};

KZRect gUpdateAtCallback;
int32_t gPendingAtCallback = -1;
KZWindow gWatched = nullptr;
KZWord KZ_CALL WatchingSlotCallback(int32_t index, KZWord value, int32_t mode) {
    if (index == GV_PAINT_WINDOW && mode == 0 && gWatched)
        gPendingAtCallback = ProbeGetUpdateRect(gWatched, &gUpdateAtCallback);
    return rec::RecordingSlotCallback(index, value, mode);
}

TEST_F(EnvironmentProtocolTest, InvalidateClaimsTheSlotBeforeInvalidatingOnlyWhatItIsGiven) {
    const InvalidateCase cases[] = {
        {"a rectangle", true, KZRect{10, 20, 40, 60}, KZRect{10, 20, 40, 60}},
        {"the whole client area", false, KZRect{}, KZRect{0, 0, 300, 200}},
    };
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    gWatched = window;
    KZUISetCallBack(WatchingSlotCallback);
    for (const InvalidateCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbePump();
        KZUISetGValue(GV_PAINT_WINDOW, 0);
        Log().Clear();
        gPendingAtCallback = -1;
        KZRect r = c.rect;
        EXPECT_EQ(Base(env, ENV_INVALIDATE, 0, c.withRect ? W(&r) : 0), 1);
        EXPECT_THAT(Log().Lines({"SLOT_CB"}), ElementsAre("slots SLOT_CB 3 W 0"));
        EXPECT_EQ(gPendingAtCallback, 0) << "nothing was invalidated yet when the slot was claimed";
        KZRect update{};
        ASSERT_NE(ProbeGetUpdateRect(window, &update), 0);
        EXPECT_EQ(envtest::RectText(update), envtest::RectText(c.expected));
        EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window));
    }
    gWatched = nullptr;
    KZUISetCallBack(nullptr);
    KZUISetGValue(GV_PAINT_WINDOW, 0);
    ProbePump();

    // Unregistered: nothing at all.
    Handle* loose = NewEnv("loose");
    Log().Clear();
    KZUISetCallBack(rec::RecordingSlotCallback);
    EXPECT_EQ(Base(loose, ENV_INVALIDATE, 0, 0), 1);
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
}

}  // namespace
