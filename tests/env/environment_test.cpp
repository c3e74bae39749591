// The environment: its selectors, the root and its sharing rule, the rebuild and redraw passes
// of a paint, drawing, invalidation of a real window, regions and the hit search.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/platform.h"
#include "support/env_fixture.h"

namespace {

using ::testing::ElementsAre;
using envtest::H;
using envtest::W;
using rec::Log;

// Runs the environment through its whole life over real handles: creation, root hand-over, paint
// passes, drawing, invalidation, regions, hit search and release. Most tests build an environment
// and a small labelled tree, clear the shared log, send one message, and then check three things:
// the log's text and order, reference counts, and the state read back through selectors. Clearing
// the log just before the step under test matters, because setting up the tree can log messages
// too. Handles from the fixture's helpers are disowned before a test releases the fixture's
// reference itself.
class EnvironmentTest : public envtest::EnvTest {
protected:
    // The index of the first log line with this text, or -1.
    static int IndexOf(const std::string& text) {
        // The lines are kept in a local so that both iterators point into the same vector. A text
        // that is not there gives -1, which sorts before every real index, so an order check with
        // it on the right side fails.
        const std::vector<std::string> lines = Log().Lines();
        auto it = std::find(lines.begin(), lines.end(), text);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }
};

// The canvas comes with the environment itself, before there is a root, a window or a paint. No
// pass is due yet, because only a root or a mark makes one due.
TEST_F(EnvironmentTest, ANewEnvironmentHasACanvasAndNothingElse) {
    Handle* env = NewEnv("env");
    EXPECT_NE(CanvasOf(env), nullptr);
    EXPECT_EQ(rec::Label(CanvasOf(env)), "canvas");
    EXPECT_EQ(RootOf(env), nullptr);
    EXPECT_EQ(Base(env, ENV_GET_WINDOW), 0);
    EXPECT_EQ(Base(env, ENV_GET_REGION), 0);
    EXPECT_EQ(EnvFlags(env), 0u);
    EXPECT_EQ(GetEnvCanvas(env), CanvasOf(env));
}

TEST_F(EnvironmentTest, WithoutACanvasClassEverythingButDrawingWorks) {
    // This has to come before NewEnv, since an environment gets its first canvas when it is
    // created.
    UnregisterCKZClass(TYPE_CANVAS);
    Handle* env = NewEnv("env");
    EXPECT_EQ(CanvasOf(env), nullptr);
    Handle* root = Catalog("root");
    Switches(root, TRI_ON, TRI_ON);
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(root)), 1);
    ASSERT_EQ(RegisterEnv(window, env), 1);
    EXPECT_EQ(Paint(env), 1);
    // Setting the root made both passes due. They count as done even though the rebuild had no
    // canvas to fill, so the next paint does not repeat them.
    EXPECT_EQ(EnvFlags(env), 0u);
    EXPECT_EQ(CanvasOf(env), nullptr);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window)) << "the draw step still claims the window";
}

TEST_F(EnvironmentTest, SelectorsWithNullArgumentsAndUnknownOnes) {
    Handle* env = NewEnv("env");
    EXPECT_EQ(Base(env, ENV_QUERY_ROOT, 0, 0), 0);
    // A null rectangle is answered with 1 and ignored, while the root query above answers 0 when
    // it has nowhere to write.
    EXPECT_EQ(Base(env, ENV_GET_RECT, 0, 0), 1);
    EXPECT_EQ(Base(env, ENV_SET_RECT, 0, 0), 1);
    KZRect r = {1, 2, 3, 4}, out = {};
    EXPECT_EQ(Base(env, ENV_SET_RECT, 0, W(&r)), 1);
    EXPECT_EQ(Base(env, ENV_GET_RECT, 0, W(&out)), 1);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.bottom, 4);
    // The arguments are deliberately usable, a nonzero number and a valid pointer, so the 0 comes
    // from the selector and not from a null check.
    for (uint32_t selector : {0u, 3u, 5u, 14u, 19u, 20u, 27u, 0x80000003u})
        EXPECT_EQ(Base(env, selector, 1, W(&r)), 0) << selector;
    EXPECT_EQ(KZInterface(env, FAM_CATA, CATA_COUNT, 0, 0), 0);
    EXPECT_EQ(KZInterface(env, FAM_ELEM, ELEM_GET_SIZE, 0, W(&r)), 0);
    // Marking needs neither a root nor a window. The flags simply collect until a paint clears
    // them.
    EXPECT_EQ(Base(env, ENV_MARK_REBUILD), 1);
    EXPECT_EQ(Base(env, ENV_MARK_REDRAW), 1);
    EXPECT_EQ(EnvFlags(env), ENVF_REBUILD | ENVF_REDRAW);
}

TEST_F(EnvironmentTest, CopyingAnEnvironmentAnswersNullAndChangesNothing) {
    Handle* root = nullptr;
    Handle* env = EnvAndRoot("env", &root);
    Handle* canvas = CanvasOf(env);
    EXPECT_EQ(KZCopyObject(env), nullptr);
    EXPECT_EQ(RootOf(env), root);
    EXPECT_EQ(CanvasOf(env), canvas);
    // The refused copy must not leave an extra reference on the source.
    EXPECT_EQ(KZRetainCount(env), 1);
}

TEST_F(EnvironmentTest, SetRootTakesAReferenceAndHandsTheEnvironmentDown) {
    Handle* env = NewEnv("env");
    Handle* root = Catalog("root");
    Handle* child = Widget("child");
    // The child is attached before the hand-over, so it can learn its environment only by the root
    // passing it down.
    Attach(child, root);
    Log().Clear();
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(root)), 1);
    // One reference is the test's and one the environment's.
    EXPECT_EQ(KZRetainCount(root), 2);
    EXPECT_EQ(H(Elem(root, ELEM_GET_ENV)), env);
    EXPECT_EQ(H(Elem(child, ELEM_GET_ENV)), env);
    EXPECT_EQ(EnvFlags(env), ENVF_REBUILD | ENVF_REDRAW);
    Handle* queried = nullptr;
    EXPECT_EQ(Base(env, ENV_QUERY_ROOT, 0, W(&queried)), 1);
    EXPECT_EQ(queried, root);

    // The same root again: nothing is sent.
    Log().Clear();
    // The answer 0 means that nothing was stored. A refused root is answered with 0 as well, so a
    // caller that must tell the two apart has to read the root back.
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(root)), 0);
    EXPECT_TRUE(Log().Lines().empty());
    EXPECT_EQ(KZRetainCount(root), 2);

    // Null lets the root go: shared with the test, it is told first.
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, 0), 1);
    EXPECT_EQ(RootOf(env), nullptr);
    EXPECT_EQ(KZRetainCount(root), 1);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0);
    EXPECT_EQ(Elem(child, ELEM_GET_ENV), 0);
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, 0), 0) << "null for null changes nothing";
}

TEST_F(EnvironmentTest, ARootThatOnlyTheEnvironmentHoldsIsDestroyedByTheRelease) {
    Handle* env = NewEnv("env");
    // Created directly and not through the fixture's helper, so the test can give up its reference
    // without a Disown.
    Handle* root = KZCreateObj(REC_TYPE_CONTAINER);
    rec::SetLabel(root, "root");
    Base(env, ENV_SET_ROOT, 0, W(root));
    KZRelease(root);  // the environment's reference is the only one
    Log().Clear();
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, 0), 1);
    // The release took the count from 1 to 0, so the root is finished during this call and its
    // handle may not be used afterwards.
    EXPECT_EQ(Log().Count("root FINISH"), 1);
    EXPECT_EQ(Log().Count("root ELEM_SET_ENV null"), 0) << "not told: it was finished";
    EXPECT_EQ(RootOf(env), nullptr);
}

TEST_F(EnvironmentTest, ARootThatLetsItselfGoWhileToldIsReleasedOnce) {
    Handle* env = NewEnv("env");
    Handle* root = Widget("root", REC_TYPE_CONTAINER);
    Base(env, ENV_SET_ROOT, 0, W(root));
    // Told that it leaves, the root has the environment let it go at once, re-entering.
    auto once = std::make_shared<bool>(true);  // shared: the widget runs copies of its hook
    rec::SetHook(root, [env, once](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord b, KZWord*) {
        // For ELEM_SET_ENV, b points to a slot holding the environment's handle; a null handle in
        // the slot means the element is leaving. The flag is dropped before the nested call, so
        // being told again inside it cannot start another round.
        if (family == FAM_ELEM && selector == ELEM_SET_ENV && b && !*reinterpret_cast<Handle**>(b) && *once) {
            *once = false;
            KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, 0);
        }
        // False lets the widget's normal handling go on after the hook; true would end the message
        // with the hook's own answer.
        return false;
    });
    Handle* next = Catalog("next");
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(next)), 1);
    // The count was 2 before the change. One release leaves 1; a second release, by the outer call
    // after the nested one, would have destroyed the root under the test.
    EXPECT_EQ(KZRetainCount(root), 1) << "the test's reference is left";
    EXPECT_EQ(RootOf(env), next);
    // The nested call left the environment without a root, yet the outer call still goes on to
    // store and retain the new one.
    EXPECT_EQ(KZRetainCount(next), 2);
}

TEST_F(EnvironmentTest, APlainElementIsRefusedAfterTheOldRootWasLetGo) {
    Handle* root = nullptr;
    Handle* env = EnvAndRoot("env", &root);
    Handle* plain = Widget("plain");
    // The old root is let go before the new one is examined, and a refusal does not bring it back:
    // the environment ends up with no root at all.
    EXPECT_EQ(Base(env, ENV_SET_ROOT, 0, W(plain)), 0);
    EXPECT_EQ(RootOf(env), nullptr);
    EXPECT_EQ(KZRetainCount(root), 1);
    EXPECT_EQ(KZRetainCount(plain), 1);
    EXPECT_EQ(Elem(plain, ELEM_GET_ENV), 0);
}

TEST_F(EnvironmentTest, ARootSharedByTwoEnvironmentsNamesTheLastAndIsNotHandedBack) {
    Handle* a = NewEnv("a");
    Handle* b = NewEnv("b");
    Handle* root = Catalog("root");
    Base(a, ENV_SET_ROOT, 0, W(root));
    Base(b, ENV_SET_ROOT, 0, W(root));
    // An element names one environment at a time, so the second hand-over overwrites the first,
    // although both environments keep their own reference.
    EXPECT_EQ(H(Elem(root, ELEM_GET_ENV)), b);
    EXPECT_EQ(RootOf(a), root);
    // The test, a and b hold one each.
    EXPECT_EQ(KZRetainCount(root), 3);
    Base(a, ENV_SET_ROOT, 0, 0);
    // Letting the root go clears the name whichever environment it was. Afterwards b still holds a
    // root that names no environment.
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0) << "not handed back to b";
    EXPECT_EQ(RootOf(b), root);
    EXPECT_EQ(KZRetainCount(root), 2);
}

TEST_F(EnvironmentTest, InsertingTheRootIntoACatalogLeavesTheEnvironmentRootless) {
    Handle* root = nullptr;
    Handle* env = EnvAndRoot("env", &root);
    Handle* other = Catalog("other");
    Attach(root, other);
    EXPECT_EQ(RootOf(env), nullptr);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0) << "it has the catalog's environment: none";
    // The count was 2 before as well: the environment's reference went back and the catalog took
    // one of its own.
    EXPECT_EQ(KZRetainCount(root), 2) << "the test's and the catalog's";
}

TEST_F(EnvironmentTest, PutRootStoresTheHandleUntoldAndTakesItsReferenceOver) {
    Handle* env = NewEnv("env");
    Handle* root = KZCreateObj(REC_TYPE_CONTAINER);
    rec::SetLabel(root, "root");
    Log().Clear();
    EXPECT_EQ(Base(env, ENV_PUT_ROOT, 0, W(root)), 1);
    EXPECT_TRUE(Log().Lines().empty()) << "no ELEM_SET_ENV";
    EXPECT_EQ(RootOf(env), root);
    // Unlike ENV_SET_ROOT, this takes no reference of its own. The test's single reference now
    // belongs to the environment, so the test must not release it.
    EXPECT_EQ(KZRetainCount(root), 1);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0);
    // The next ENV_SET_ROOT releases the reference handed over.
    Base(env, ENV_SET_ROOT, 0, 0);
    EXPECT_EQ(Log().Count("root FINISH"), 1);
}

TEST_F(EnvironmentTest, NotifyIsForwardedToTheRootAndAnsweredWithZero) {
    Handle* env = NewEnv("env");
    Handle* root = Widget("root", REC_TYPE_CONTAINER);
    Base(env, ENV_SET_ROOT, 0, W(root));
    // The hook answers 77 so that a forwarded answer would show; the environment must still answer
    // 0.
    rec::SetHook(root, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord* r) {
        if (family != FAM_ELEM || selector != ELEM_NOTIFY) return false;
        *r = 77;
        return true;
    });
    Log().Clear();
    EXPECT_EQ(KZInterface(env, FAM_ELEM, ELEM_NOTIFY, 13, 5), 0);
    EXPECT_THAT(Log().Lines(), ElementsAre("root ELEM_NOTIFY 13 5"));
    // With no root there is nobody to forward to, and the answer is the same.
    EXPECT_EQ(KZInterface(NewEnv("bare"), FAM_ELEM, ELEM_NOTIFY, 13, 5), 0);
}

// A host that keeps the canvas's handle without a reference (to tell canvases apart) sees a
// different handle after a rebuild, although the old canvas is gone before the new one is made.
TEST_F(EnvironmentTest, ARebuildsCanvasNeverTakesTheOldCanvassHandle) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    // The first paint uses up the passes that are due, so the allocation count taken next is that
    // of a settled environment.
    Paint(env);
    const int32_t live = PlatLiveAllocations();
    for (int i = 0; i < 3; ++i) {
        Handle* before = CanvasOf(env);
        Base(env, ENV_MARK_REBUILD);
        Paint(env);
        EXPECT_NE(CanvasOf(env), before) << "rebuild " << i;
        EXPECT_NE(CanvasOf(env), nullptr);
    }
    EXPECT_EQ(PlatLiveAllocations(), live) << "one canvas and nothing else stays";
}

// The rebuild pass hands every kind-0 object of the tree to a fresh canvas, in forward walk
// order: a container before its contents, a widget's own objects before its sub-elements',
// lower indices first, hidden elements included, an object listed twice added twice.
TEST_F(EnvironmentTest, TheRebuildPassAddsTheTreesDrawablesInForwardWalkOrder) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    rec::AddAttached(root, 0, Attached("r1", 0));
    // Kind 1 is not a drawable for the rebuild, so this object must be missing from the additions
    // below.
    rec::AddAttached(root, 1, Attached("r-size", 1));
    Handle* a = Widget("a");
    Handle* shared = Attached("shared", 0);
    rec::AddAttached(a, 0, Attached("a1", 0));
    // A null at index 1 is skipped without ending the loop: the object at index 2 is still added.
    rec::AddAttached(a, 0, nullptr);
    rec::AddAttached(a, 0, shared);
    Handle* sub = Widget("sub");
    rec::AddAttached(sub, 0, Attached("s1", 0));
    rec::AddSubElement(a, sub);
    Handle* inner = Catalog("inner");
    Handle* b = Widget("b");
    rec::AddAttached(b, 0, Attached("b1", 0));
    rec::AddAttached(b, 0, shared);
    Switches(b, 0, 0);  // hidden
    Attach(a, root);
    Attach(inner, root);
    Attach(b, inner);
    Log().Clear();
    Handle* before = CanvasOf(env);
    // The extra reference keeps the old canvas alive through the rebuild, so its count can be read
    // afterwards.
    KZRetain(before);
    // No mark is needed here, because a freshly shown environment still has both passes due.
    Paint(env);
    // The walk goes root (r1), a (a1, then shared), sub (s1), inner (nothing), b (b1, then
    // shared). Being hidden does not keep b out, and the object listed by both widgets is added at
    // each place.
    EXPECT_THAT(Log().Lines({"CANVAS_ADD"}),
                ElementsAre("canvas CANVAS_ADD r1", "canvas CANVAS_ADD a1", "canvas CANVAS_ADD shared",
                            "canvas CANVAS_ADD s1", "canvas CANVAS_ADD b1", "canvas CANVAS_ADD shared"));
    EXPECT_NE(CanvasOf(env), before);
    EXPECT_EQ(KZRetainCount(before), 1) << "the environment let the old canvas go";
    KZRelease(before);
    // The additions go to the new canvas, before the redraw pass's clip and the draw.
    const int lastAdd = IndexOf("canvas CANVAS_ADD b1");
    // IndexOf finds the first match only, so the additions are placed by b1, which is logged once,
    // and not by shared, which is logged twice.
    const int clip = IndexOf("env.root ELEM_CLIP null");
    const int draw = IndexOf("canvas CANVAS_DRAW 0,0,10,10");
    EXPECT_LT(lastAdd, clip);
    EXPECT_LT(clip, draw);
    EXPECT_EQ(EnvFlags(env), 0u);
}

TEST_F(EnvironmentTest, ASecondPaintWithNothingDueOnlyDraws) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    rec::AddAttached(root, 0, Attached("r1", 0));
    Paint(env);
    Log().Clear();
    Paint(env, false, KZRect{1, 2, 3, 4});
    // ELEM_COUNT_ATTACHED is in the filter to show that the tree is not even walked when no
    // rebuild is due.
    EXPECT_THAT(Log().Lines({"CANVAS_ADD", "ELEM_CLIP", "CANVAS_DRAW", "ELEM_COUNT_ATTACHED"}),
                ElementsAre("canvas CANVAS_DRAW 1,2,3,4"));
    // A redraw mark alone runs the redraw pass alone.
    Base(env, ENV_MARK_REDRAW);
    Log().Clear();
    Paint(env);
    // The redraw pass clips the root but keeps the canvas and its contents, so no object is added
    // again.
    EXPECT_THAT(Log().Lines({"CANVAS_ADD", "ELEM_CLIP", "CANVAS_DRAW"}),
                ElementsAre("env.root ELEM_CLIP null", "canvas CANVAS_DRAW 0,0,10,10"));
}

TEST_F(EnvironmentTest, DrawPassesTheArgumentsAndClaimsThePaintWindowUnlessQuiet) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Paint(env);
    // The paint above claimed the slot; it is emptied so that a claim by the quiet paint would be
    // seen.
    KZUISetGValue(GV_PAINT_WINDOW, 0);
    Log().Clear();
    PaintContext pc = {1, 2, KZRect{5, 6, 7, 8}, nullptr};
    EXPECT_EQ(Base(env, ENV_PAINT_QUIET, 42, W(&pc)), 1);
    ASSERT_EQ(Log().Lines({"CANVAS_DRAW"}).size(), 1u);
    EXPECT_EQ(Log().Entries().back().a, 42);
    // The canvas receives the caller's own context pointer, not the address of a copy.
    EXPECT_EQ(Log().Entries().back().b, W(&pc));
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    EXPECT_EQ(Base(env, ENV_PAINT, 42, W(&pc)), 1);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window));
}

TEST_F(EnvironmentTest, AHiddenRootOrNoWindowUpdatesButDrawsNothing) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    // A switch value of 1 is not TRI_ON, and such a root counts as hidden.
    Switches(root, 1, TRI_ON);
    Base(env, ENV_MARK_REBUILD);
    Base(env, ENV_MARK_REDRAW);
    Log().Clear();
    EXPECT_EQ(Paint(env), 1);
    EXPECT_EQ(EnvFlags(env), 0u);
    EXPECT_TRUE(Log().Lines({"CANVAS_DRAW"}).empty());
    // The redraw pass does not depend on the root being shown; only the draw step does.
    EXPECT_EQ(Log().Count("env.root ELEM_CLIP null"), 1);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);

    // This root is shown, but the environment is registered for no window, which alone is enough
    // to stop the draw.
    Handle* unregistered = NewEnv("unregistered");
    Handle* shown = Widget("shown", REC_TYPE_CONTAINER);
    Switches(shown, TRI_ON, TRI_ON);
    Base(unregistered, ENV_SET_ROOT, 0, W(shown));
    Log().Clear();
    EXPECT_EQ(Paint(unregistered), 1);
    EXPECT_EQ(EnvFlags(unregistered), 0u);
    EXPECT_TRUE(Log().Lines({"CANVAS_DRAW"}).empty());
    EXPECT_EQ(Paint(NewEnv("rootless")), 1);
    EXPECT_TRUE(Log().Lines({"CANVAS_DRAW"}).empty());
}

TEST_F(EnvironmentTest, AHostThatReleasesTheEnvironmentWhileItDrawsIsSurvived) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    // The hook releases the fixture's reference, so the fixture must not release it again.
    Disown(env);
    auto dying = std::make_shared<Handle*>(env);  // shared: the widget runs copies of its hook
    rec::SetHook(root, [dying](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        // The root is asked whether it is shown after the passes and before the draw, so the last
        // outside reference goes in the middle of a paint. The paint has to hold its own until it
        // is done. Nulling the handle keeps a later question from releasing it twice.
        if (family == FAM_ELEM && selector == ELEM_IS_SHOWN && *dying) {
            KZRelease(*dying);
            *dying = nullptr;
        }
        return false;
    });
    Paint(env);
    EXPECT_EQ(CountEnvs(window), 0) << "destroyed once the paint was done, and unregistered";
    EXPECT_EQ(KZRetainCount(root), 1);
}

TEST_F(EnvironmentTest, AHandlerThatRepaintsAndReleasesDuringTheRebuildIsSurvived) {
    Handle* root = nullptr;
    Handle* env = ShownEnv("env", &root);
    Handle* w = Widget("w");
    rec::AddAttached(w, 0, Attached("w1", 0));
    Attach(w, root);
    // This settles the first rebuild before the hook is set, so the counted calls belong to the
    // rebuild marked below.
    Paint(env);
    Disown(env);
    auto calls = std::make_shared<int>(0);  // shared: the widget runs copies of its hook
    rec::SetHook(w, [env, calls](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        // Each count question raises the counter, and only the first one acts. The nested rebuild
        // asks this widget again as call 2, which passes straight through instead of nesting
        // further.
        if (family != FAM_ELEM || selector != ELEM_COUNT_ATTACHED || ++*calls != 1) return false;
        // A nested rebuild replaces the canvas that the outer pass is filling, then the
        // environment loses its last reference.
        KZInterface(env, FAM_BASE, ENV_MARK_REBUILD, 0, 0);
        Paint(env, true);
        KZRelease(env);
        return false;
    });
    Base(env, ENV_MARK_REBUILD);
    Log().Clear();
    Paint(env);
    EXPECT_EQ(CountEnvs(window), 0) << "finished when the outer paint let it go";
    // The nested pass adds w1 to its canvas, then the hook returns and the outer pass goes on to
    // add w1 too. The outer pass must therefore cope with the canvas having been replaced since it
    // began.
    EXPECT_EQ(Log().Count("canvas CANVAS_ADD w1"), 2) << "once per pass";
    EXPECT_EQ(KZRetainCount(root), 1);
}

TEST_F(EnvironmentTest, InvalidateClaimsThePaintWindowAndInvalidatesTheWindow) {
    Handle* env = NewEnv("env");
    KZRect rect = {10, 20, 30, 40};
    // Without a window the answer is still 1, so the answer does not tell whether anything was
    // invalidated.
    EXPECT_EQ(Base(env, ENV_INVALIDATE, 0, W(&rect)), 1);
    KZRect pending = {};
    EXPECT_EQ(ProbeGetUpdateRect(window, &pending), 0) << "unregistered: nothing happens";
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);

    ASSERT_EQ(RegisterEnv(window, env), 1);
    EXPECT_EQ(Base(env, ENV_INVALIDATE, 0, W(&rect)), 1);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), W(window));
    ASSERT_EQ(ProbeGetUpdateRect(window, &pending), 1);
    EXPECT_EQ(envtest::RectText(pending), "10,20,30,40");
    // Pumping clears the pending rectangle; otherwise the next check could see the two
    // invalidations joined.
    ProbePump();
    EXPECT_EQ(Base(env, ENV_INVALIDATE, 0, 0), 1);
    ASSERT_EQ(ProbeGetUpdateRect(window, &pending), 1);
    // A null rectangle stands for the whole client area, 300 by 200 in this fixture's window.
    EXPECT_EQ(envtest::RectText(pending), "0,0,300,200");
    ProbePump();
}

TEST_F(EnvironmentTest, ARegionSetAgainReplacesTheFirstAndTheSameOneIsKept) {
    Handle* env = NewEnv("env");
    KZRegion first = PlatCreateRectRgn(0, 0, 5, 5);
    KZRegion second = PlatCreateRectRgn(1, 1, 2, 2);
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, W(first)), 1);
    // Replacing a region deletes the held one, so storing the same handle again must be recognised
    // or the environment would keep a deleted region.
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, W(first)), 1);
    EXPECT_TRUE(RegionIs(first, {KZRect{0, 0, 5, 5}})) << "storing the held region keeps it";
    // The environment owns what it stores. From here on the first region is gone and the test may
    // not use its handle; the second goes with the null store below.
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, W(second)), 1);
    EXPECT_EQ(Base(env, ENV_GET_REGION), W(second));
    EXPECT_EQ(Base(env, ENV_SET_REGION, 0, 0), 1);
    EXPECT_EQ(Base(env, ENV_GET_REGION), 0);
}

// A hit search over two overlapping squares in a shown, enabled catalog of 100 by 100. The first
// covers 10 to 50 on both axes and the second 30 to 70, so 30 to 50 belongs to both. Each test
// changes switches or adds an element and then asks At for a point; the log shows which questions
// the search put to whom.
class HitSearchTest : public EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        env = NewEnv("env");
        root = Catalog("root");
        Place(root, 0, 0, 100, 100);
        Switches(root, TRI_ON, TRI_ON);
        Base(env, ENV_SET_ROOT, 0, W(root));
        // The order matters: the second child is attached later, which puts it in front where the
        // two overlap.
        first = Child("first", 10, 10, 40, 40);
        second = Child("second", 30, 30, 40, 40);
    }
    Handle* Child(const std::string& label, int32_t x, int32_t y, int32_t w, int32_t h) {
        Handle* c = Widget(label);
        Attach(c, root);
        Place(c, x, y, w, h);
        Switches(c, TRI_ON, TRI_ON);
        return c;
    }
    // The search's questions that one element was asked, in order.
    static std::vector<std::string> Questions(const std::string& who) {
        std::vector<std::string> out;
        // The search questions several elements in turn, so entries are picked by the element
        // asked and other messages are left out.
        for (const rec::Entry& e : Log().Entries()) {
            if (e.who == who && (e.what == "ELEM_IS_SHOWN" || e.what == "ELEM_IS_ENABLED" ||
                                 e.what == "ELEM_HIT_TEST"))
                out.push_back(e.text);
        }
        return out;
    }
    Handle* At(int32_t x, int32_t y) {
        const KZPoint p = {x, y};
        return FindElementAt(env, &p);
    }
    Handle* env = nullptr;
    Handle* root = nullptr;
    Handle* first = nullptr;
    Handle* second = nullptr;
};

TEST_F(HitSearchTest, TheLaterOfTwoOverlappingSiblingsWins) {
    // The point 35,35 lies in both squares, while 15,15 lies only in the first.
    EXPECT_EQ(At(35, 35), second);
    EXPECT_EQ(At(15, 15), first);
    EXPECT_EQ(At(5, 5), nullptr) << "only the root, and a catalog never matches";
    EXPECT_EQ(At(200, 5), nullptr);
}

TEST_F(HitSearchTest, ADisabledOrHiddenElementIsPassedOver) {
    Switches(second, TRI_ON, 1);
    // The search does not stop at a disabled element. It goes on to whatever lies behind it.
    EXPECT_EQ(At(35, 35), first);
    Switches(second, 0, TRI_ON);
    EXPECT_EQ(At(35, 35), first);
    Switches(first, TRI_ON, TRI_SUPPRESSED);
    // The second is still hidden from the step before, and the root behind them never matches, so
    // nothing is left to find.
    EXPECT_EQ(At(35, 35), nullptr);
}

TEST_F(HitSearchTest, ASubElementIsFoundBeforeItsOwner) {
    Handle* sub = Widget("sub");
    rec::AddSubElement(second, sub);
    // With the owner as its parent, the place 5,5 counts from the owner's corner at 30,30, so the
    // sub-element covers 35 to 45.
    ElementDataOf(sub)->parent = second;
    Place(sub, 5, 5, 10, 10);
    Switches(sub, TRI_ON, TRI_ON);
    // The point 37,37 lies in the sub-element, its owner and the first child alike; the
    // sub-element comes first.
    EXPECT_EQ(At(37, 37), sub);
    EXPECT_EQ(At(60, 60), second);
}

TEST_F(HitSearchTest, TheQuestionsComeInOrderAndStopAtTheFirstRefusal) {
    Switches(second, TRI_ON, 1);
    Log().Clear();
    At(35, 35);
    // The second refuses at the enabled question, so it is never asked for a hit test. The first
    // passes both switches and gets the point.
    EXPECT_THAT(Questions("second"), ElementsAre("second ELEM_IS_SHOWN", "second ELEM_IS_ENABLED"));
    EXPECT_THAT(Questions("first"), ElementsAre("first ELEM_IS_SHOWN", "first ELEM_IS_ENABLED",
                                                "first ELEM_HIT_TEST 35,35"));
}

TEST_F(HitSearchTest, NullsAndNonEnvironmentsFindNothing) {
    const KZPoint p = {35, 35};
    EXPECT_EQ(FindElementAt(nullptr, &p), nullptr);
    EXPECT_EQ(FindElementAt(env, nullptr), nullptr);
    // A catalog is a valid object but not an environment, and the search checks that before
    // looking for a root.
    EXPECT_EQ(FindElementAt(root, &p), nullptr);
    EXPECT_EQ(FindElementAt(NewEnv("rootless"), &p), nullptr);
}

TEST_F(EnvironmentTest, ReleasingTheEnvironmentReleasesItsRootCanvasAndRegistration) {
    Handle* root = nullptr;
    Handle* env = EnvAndRoot("env", &root);
    Handle* canvas = CanvasOf(env);
    // The test's own reference lets the canvas outlive the environment, so its count can be
    // checked at the end.
    KZRetain(canvas);
    Base(env, ENV_SET_REGION, 0, W(PlatCreateRectRgn(0, 0, 1, 1)));
    ASSERT_EQ(RegisterEnv(window, env), 1);
    // The slot is filled by hand, as no paint has run, to show that destruction clears it when it
    // names the environment's window.
    KZUISetGValue(GV_PAINT_WINDOW, W(window));
    Disown(env);
    KZRelease(env);
    EXPECT_EQ(CountEnvs(window), 0);
    EXPECT_EQ(KZUIGetGValue(GV_PAINT_WINDOW), 0);
    EXPECT_EQ(KZRetainCount(root), 1);
    EXPECT_EQ(Elem(root, ELEM_GET_ENV), 0);
    EXPECT_EQ(KZRetainCount(canvas), 1);
    KZRelease(canvas);
}

TEST_F(EnvironmentTest, TheInternalFunctionsCheckTheClass) {
    Handle* plain = Catalog("plain");
    EXPECT_EQ(GetEnvWindow(plain), nullptr);
    EXPECT_EQ(GetEnvCanvas(plain), nullptr);
    SetEnvWindow(plain, window);  // nothing written
    EXPECT_EQ(GetEnvWindow(nullptr), nullptr);
    EXPECT_EQ(GetEnvCanvas(nullptr), nullptr);
    Handle* env = NewEnv("env");
    // This writes the window straight into the environment without registering it, and both ways
    // of reading it must agree.
    SetEnvWindow(env, window);
    EXPECT_EQ(GetEnvWindow(env), window);
    EXPECT_EQ(Base(env, ENV_GET_WINDOW), W(window));
    // The window is taken out again so that the environment does not go down naming a window it
    // was never registered for.
    SetEnvWindow(env, nullptr);
}

}  // namespace
