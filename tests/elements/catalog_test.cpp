// The catalog's child list: insertion and removal with their references, parents,
// environments and offsets, detaching; and the element messages the catalog answers itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/catalog_fixture.h"
#include "platform/platform.h"

namespace kztest {
namespace {

using Lines = std::vector<std::string>;
using rec::Label;
using rec::Log;

// ---- the list ------------------------------------------------------------------------------

TEST_F(CatalogTest, NewCatalogIsEmptyAndAnswersOutOfRangeWithNull) {
    Handle* cat = Catalog("cat");
    EXPECT_EQ(Count(cat), 0);
    Handle* a = Element("a");
    Attach(a, cat);
    ASSERT_EQ(Count(cat), 1);
    EXPECT_EQ(ChildAt(cat, 0), a);
    // With one child, index 0 is the only valid one: -1 lies before the list, 1 is the first index
    // past its end, and 0x7fffffff is far outside it.
    for (KZWord index : {KZWord{-1}, KZWord{1}, KZWord{0x7fffffff}}) {
        EXPECT_EQ(Cata(cat, CATA_GET, index), 0) << index;
    }
}

TEST_F(CatalogTest, UnansweredSelectorsAnswerZero) {
    Handle* cat = Catalog("cat");
    Attach(Element("a"), cat);
    // Both arguments are 1 and not null, so the zero is the answer to the selector itself and not
    // to empty arguments.
    for (uint32_t selector : {0u, 2u, 4u, 8u, 10u, 0x80000003u}) {
        EXPECT_EQ(Cata(cat, selector, 1, 1), 0) << selector;
    }
    KZPoint p = {0, 0};
    EXPECT_EQ(Elem(cat, ELEM_HIT_TEST, 0, W(&p)), 0) << "a catalog is never hit";
    EXPECT_EQ(KZInterface(cat, FAM_BASE, 1, 0, 0), 0);
    EXPECT_EQ(KZInterface(cat, FAM_READER, READ_AT_END, 0, 0), 0);
}

TEST_F(CatalogTest, InsertPlacesByPosition) {
    struct Case {
        const char* name;
        int after;  // -2: position 0 (first); -1: position -1 (last); -3: 0xFFFFFFFF; else child index
        Lines expected;
    };
    const Case cases[] = {
        {"first", -2, {"x", "a", "b"}},
        {"last", -1, {"a", "b", "x"}},
        {"last zero-extended", -3, {"a", "b", "x"}},
        {"after a", 0, {"a", "x", "b"}},
        {"after b", 1, {"a", "b", "x"}},
    };
    // Each pass builds its own catalog holding a and b, so no case sees the x that an earlier one
    // inserted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* cat = Catalog("cat");
        Handle* a = Element("a");
        Handle* b = Element("b");
        Handle* x = Element("x");
        Attach(a, cat);
        Attach(b, cat);
        // A position is 0, the last-position value, or the handle of the child to insert after.
        // For "after a", ChildAt(cat, 0) is a, so x lands between a and b. The cast from an
        // unsigned value leaves the upper bits zero where KZWord is wider than 32 bits, so
        // 0xFFFFFFFF is then a different number from -1 and still has to mean last.
        KZWord pos = c.after == -2 ? 0
                     : c.after == -1 ? CATA_POS_LAST
                     : c.after == -3 ? static_cast<KZWord>(0xFFFFFFFFu)
                                     : W(ChildAt(cat, c.after));
        EXPECT_EQ(Elem(x, ELEM_ATTACH_TO, W(cat), pos), 1);
        EXPECT_EQ(ChildLabels(cat), c.expected);
        EXPECT_EQ(Parent(x), cat);
        // One of the two references is the test's own from creating x; the other was taken by the
        // insertion.
        EXPECT_EQ(KZRetainCount(x), 2) << "the catalog holds one reference";
    }
}

TEST_F(CatalogTest, InsertAfterAHandleThatIsNoChildChangesNothing) {
    Handle* cat = Catalog("cat");
    Handle* a = Element("a");
    Handle* stranger = Element("stranger");
    Handle* x = Element("x");
    Attach(a, cat);
    // A direct insert reports the unknown position with 0, and the list, the parent and the
    // reference count all stay as they were.
    EXPECT_EQ(Insert(cat, x, W(stranger)), 0);
    EXPECT_EQ(ChildLabels(cat), Lines({"a"}));
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
    // Through ELEM_ATTACH_TO the element has left its old container and is in none.
    Handle* other = Catalog("other");
    Attach(x, other);
    // The answer is 1 although x ends up in no catalog, so this result does not show whether the
    // insertion took place; the parent does. The old container gives up x and its reference first,
    // which takes the count from 2 back to 1.
    EXPECT_EQ(Elem(x, ELEM_ATTACH_TO, W(cat), W(stranger)), 1);
    EXPECT_EQ(Count(other), 0);
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
}

TEST_F(CatalogTest, InsertWithNullElementAnswersOneAndDoesNothing) {
    Handle* cat = Catalog("cat");
    // A null element counts as nothing to do and answers 1, unlike an insertion that is refused,
    // which answers 0.
    EXPECT_EQ(Insert(cat, nullptr, CATA_POS_LAST), 1);
    EXPECT_EQ(Count(cat), 0);
}

TEST_F(CatalogTest, InsertSendsParentEnvironmentOffsetAndInvalidationInOrder) {
    Handle* env = Env("env");
    // A container that reports its absolute position as (100, 50).
    Handle* cat = Widget("cat", REC_TYPE_CONTAINER);
    // The hook answers just one message, the position query with a buffer to fill: it writes the
    // point, sets the result and returns true. For everything else it returns false and leaves the
    // result alone.
    rec::SetHook(cat, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord b, KZWord* r) {
        if (family != FAM_ELEM || selector != ELEM_GET_ABS_POS || !b) return false;
        *reinterpret_cast<KZPoint*>(b) = KZPoint{100, 50};
        *r = 1;
        return true;
    });
    SetEnv(cat, env);
    Handle* child = Widget("child");
    // Cleared after the environment and the child are set up, so that the log starts with the
    // insertion.
    Log().Clear();
    Attach(child, cat);
    // The child's steps, and the catalog's answers the catalog itself asks for.
    auto ChildSteps = [] {
        // Keeps the child's own steps in the order they were logged. From other objects only the
        // position and environment queries are kept, so a parent query sent to cat, for example,
        // does not show up in the lists below.
        Lines lines;
        for (const rec::Entry& e : Log().Entries()) {
            const bool step = e.what == "ELEM_SET_PARENT" || e.what == "ELEM_GET_PARENT" ||
                              e.what == "ELEM_GET_ENV" || e.what == "ELEM_SET_ENV" ||
                              e.what == "ELEM_OFFSET" || e.what == "ELEM_INVALIDATE" ||
                              e.what == "ELEM_GET_ABS_POS";
            if (step && (e.who == "child" || e.what == "ELEM_GET_ABS_POS" || e.what == "ELEM_GET_ENV")) {
                lines.push_back(e.text);
            }
        }
        return lines;
    };
    // The offset 100,50 is the position the hook reports. By the time the child is invalidated it
    // already has its parent, its environment and its final place, so the order matters as much as
    // the messages.
    EXPECT_EQ(ChildSteps(),
              Lines({"child ELEM_SET_PARENT cat", "child ELEM_GET_ENV", "cat ELEM_GET_ENV",
                     "child ELEM_SET_ENV env", "cat ELEM_GET_ABS_POS", "child ELEM_OFFSET 100,50",
                     "child ELEM_INVALIDATE null"}));
    EXPECT_EQ(EnvOf(child), env);
    EXPECT_EQ(Parent(child), cat);

    // Leaving: invalidated in the old window, environment gone, offset back, parent gone.
    Log().Clear();
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(child)), 1);
    // The child is invalidated while it still has its environment and its old place. The parent is
    // cleared last, because the position to subtract is asked of the container: (100, 50) gives
    // the offset -100,-50.
    EXPECT_EQ(ChildSteps(),
              Lines({"child ELEM_INVALIDATE null", "child ELEM_SET_ENV null",
                     "child ELEM_GET_PARENT", "cat ELEM_GET_ABS_POS", "child ELEM_OFFSET -100,-50",
                     "child ELEM_SET_PARENT null"}));
    EXPECT_EQ(EnvOf(child), nullptr);
    EXPECT_EQ(Parent(child), nullptr);
    EXPECT_EQ(KZRetainCount(child), 1);
    EXPECT_EQ(Count(cat), 0);
}

// Insertion reads and writes the blocks of the library's own classes instead of sending them
// its steps, and leaves out the steps they would answer doing nothing. Whatever the classes of
// the child, the container and the objects below them, everything of a host's (the
// environment, widgets below a plain catalog, a host container) hears what it always heard.
TEST_F(CatalogTest, InsertTellsTheHostsAroundPlainElementsAndCatalogsEverything) {
    struct Case {
        const char* name;
        bool childHasEnv;     // the child is in the container's environment already
        bool childIsCatalog;  // a plain catalog holding widget "w" at (3, 4), else a plain element
        bool hostContainer;   // the container is a host class derived from the catalog
        Lines expected;       // every message a host object heard, in order (F20:5 is
                              // CATA_COUNT, F20:0x80000001 CATA_INSERT)
    };
    // ENV_ROOT is asked only where the child already has the environment, since only then could
    // the child be its root. A child new to the environment brings the two marks instead, and a
    // catalog child brings them twice, once before w is given the environment and once after.
    const Case cases[] = {
        {"element into a new environment", false, false, false,
         {"env ENV_MARK_REBUILD", "env ENV_MARK_REDRAW", "env ENV_INVALIDATE 7,9,12,15"}},
        {"element in the container's environment", true, false, false,
         {"env ENV_ROOT", "env ENV_INVALIDATE 7,9,12,15"}},
        {"catalog into a new environment", false, true, false,
         {"env ENV_MARK_REBUILD", "env ENV_MARK_REDRAW", "w ELEM_SET_ENV env", "env ENV_MARK_REBUILD",
          "env ENV_MARK_REDRAW", "w ELEM_COUNT_SUBELEMS", "w F20:5", "w ELEM_OFFSET 7,9",
          "w ELEM_OFFSET_ATTACHED 7,9", "w ELEM_COUNT_ATTACHED 0", "w ELEM_COUNT_SUBELEMS",
          "w F20:5", "env ENV_INVALIDATE 7,9,12,15"}},
        {"catalog in the container's environment", true, true, false,
         {"env ENV_ROOT", "w ELEM_OFFSET 7,9", "w ELEM_OFFSET_ATTACHED 7,9", "w ELEM_COUNT_ATTACHED 0",
          "w ELEM_COUNT_SUBELEMS", "w F20:5", "env ENV_INVALIDATE 7,9,12,15"}},
        {"element into a host container", false, false, true,
         {"cat F20:0x80000001", "cat ELEM_GET_ENV", "env ENV_MARK_REBUILD", "env ENV_MARK_REDRAW",
          "cat ELEM_GET_ABS_POS", "cat ELEM_GET_POS", "cat ELEM_GET_PARENT",
          "env ENV_INVALIDATE 7,9,12,15"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* env = Env("env");
        Handle* cat = c.hostContainer ? Widget("cat", REC_TYPE_CONTAINER) : Catalog("cat");
        // The container's position and the child's size give the invalidated rectangle in every
        // case: 7,9 is the corner, and 7 + 5 = 12 and 9 + 6 = 15 are the far edges.
        KZPoint at = {7, 9};
        Elem(cat, ELEM_PUT_POS, 0, W(&at));
        SetEnv(cat, env);
        Handle* child = c.childIsCatalog ? Catalog("child") : Element("child");
        KZSize size = {5, 6};
        Elem(child, ELEM_PUT_SIZE, 0, W(&size));
        if (c.childIsCatalog) {
            Handle* w = Widget("w");
            // The position of w inside the child does not enter the expected offsets: w hears the
            // distance it is moved by, 7,9, and not its resulting place.
            at = KZPoint{3, 4};
            Elem(w, ELEM_PUT_POS, 0, W(&at));
            Attach(w, child);
        }
        // Done once w is inside, so the environment reaches w here, before the log is cleared.
        // That is why w hears no ELEM_SET_ENV during the insertion in that case.
        if (c.childHasEnv) SetEnv(child, env);
        Log().Clear();
        Attach(child, cat);
        // The whole log is compared, without a filter, so an additional, missing or reordered
        // message to any host object fails the case.
        EXPECT_EQ(Log().Lines(), c.expected);
        EXPECT_EQ(Parent(child), cat);
        EXPECT_EQ(EnvOf(child), env);
        EXPECT_EQ(KZRetainCount(child), 2);
    }
}

TEST_F(CatalogTest, EnteringAndLeavingMovesTheChildsDrawables) {
    Handle* outer = Catalog("outer");
    KZPoint at = {60, 20};
    Elem(outer, ELEM_PUT_POS, 0, W(&at));
    Handle* cat = Catalog("cat");
    at = KZPoint{40, 30};
    Elem(cat, ELEM_PUT_POS, 0, W(&at));
    Attach(cat, outer);  // absolute position (100, 50)
    Handle* child = Widget("child");
    Handle* drawable = Attached("drawable", ATT_KIND_DRAWABLE, KZPoint{1, 2});
    // Added while the child is in no container, so the drawable starts at its unshifted position
    // (1, 2).
    rec::AddAttached(child, ATT_KIND_DRAWABLE, drawable);
    Attach(child, cat);
    // A drawable's position includes those of the containers above it: 1 + 100 = 101 and 2 + 50 =
    // 52. Removal has to subtract the same amount, which brings back (1, 2).
    EXPECT_EQ(rec::AttachedPos(drawable).x, 101);
    EXPECT_EQ(rec::AttachedPos(drawable).y, 52);
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(child)), 1);
    EXPECT_EQ(rec::AttachedPos(drawable).x, 1);
    EXPECT_EQ(rec::AttachedPos(drawable).y, 2);
}

// A host class derived from the element with no block of its own, so that CKZSetObjType can
// give it to an element of the library's class already in a tree. Its one drawable is kept
// beside it.
Handle* gListedDrawable = nullptr;
// Declared ahead because the class description names this procedure, and the procedure in turn
// reads the description.
KZWord KZ_CALL OneDrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
// Not const, and with no inherited procedure yet: OneDrawableProc calls through inheritedProc, so
// the class must be registered before an object of it gets a message.
ClassDesc gOneDrawable = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, OneDrawableProc, nullptr};
constexpr KZTypeId kOneDrawable = KZ_FOURCC('o', 'n', 'e', 'd');
KZWord KZ_CALL OneDrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    // The count and the getter below must agree: one drawable at index 0, and nothing for any
    // other kind. Other kinds are answered with 0 here and are not passed on to the inherited
    // class.
    if (family == FAM_ELEM && selector == ELEM_COUNT_ATTACHED) return a == ATT_KIND_DRAWABLE ? 1 : 0;
    if (family == FAM_ELEM && selector == ELEM_GET_ATTACHED) {
        return a == ATT_KIND_DRAWABLE && b == 0 ? W(gListedDrawable) : 0;
    }
    // Everything apart from the two attached-object queries behaves as in the class this one
    // derives from.
    return gOneDrawable.inheritedProc(self, family, selector, a, b);
}

TEST_F(CatalogTest, AnElementGivenAHostClassInsideATreeHasItsDrawablesMovedWithIt) {
    ASSERT_EQ(RegisterCKZClass(kOneDrawable, TYPE_ELEM, &gOneDrawable), 1);
    Handle* outer = Catalog("outer");
    Handle* cat = Catalog("cat");
    Attach(cat, outer);
    Handle* e = Element("e");
    Attach(e, cat);  // a tree of the library's classes alone
    gListedDrawable = Attached("drawable", ATT_KIND_DRAWABLE, KZPoint{1, 2});
    // The class changes only after both insertions, so whatever held for e when it entered the
    // tree, such as having no drawables, must not be relied on when the tree is moved later.
    ASSERT_EQ(CKZSetObjType(e, kOneDrawable), 1);

    KZPoint to = {10, 20};
    // The move goes to the outermost catalog, two levels above e. It shifts everything below by
    // (10, 20), taking the drawable from (1, 2) to (11, 22).
    Elem(outer, ELEM_MOVE, 0, W(&to));
    EXPECT_EQ(rec::AttachedPos(gListedDrawable).x, 11) << "moved with the container above";
    EXPECT_EQ(rec::AttachedPos(gListedDrawable).y, 22);

    Handle* other = Catalog("other");
    to = KZPoint{100, 50};
    Elem(other, ELEM_PUT_POS, 0, W(&to));
    // Leaving takes the drawable from (11, 22) back to (1, 2), and entering adds (100, 50), which
    // gives (101, 52). Missing either half would leave a different position.
    Attach(cat, other);  // out of (10, 20), into (100, 50)
    EXPECT_EQ(rec::AttachedPos(gListedDrawable).x, 101) << "moved with its catalog";
    EXPECT_EQ(rec::AttachedPos(gListedDrawable).y, 52);
    // The global would otherwise keep a handle from this test after the test has ended.
    gListedDrawable = nullptr;
}

TEST_F(CatalogTest, AHostCatalogGivenTheLibrarysClassStillMovesTheDrawablesBelowIt) {
    // Static, so that the description registered by address outlives this test. It supplies no
    // procedure of its own.
    static ClassDesc hostCatalog = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    constexpr KZTypeId kHostCatalog = KZ_FOURCC('h', 'c', 'a', 't');
    ASSERT_EQ(RegisterCKZClass(kHostCatalog, TYPE_CATA, &hostCatalog), 1);
    Handle* outer = Catalog("outer");
    Handle* cat = Own(KZCreateObj(kHostCatalog));
    Handle* w = Widget("w");
    Handle* drawable = Attached("drawable", ATT_KIND_DRAWABLE, KZPoint{1, 2});
    rec::AddAttached(w, ATT_KIND_DRAWABLE, drawable);
    Attach(w, cat);
    Attach(cat, outer);
    // The reverse of the test above: the catalog turns into the library's class after a widget
    // with a drawable has been placed below it. The move must still reach that widget.
    ASSERT_EQ(CKZSetObjType(cat, TYPE_CATA), 1);

    KZPoint to = {10, 20};
    Elem(outer, ELEM_MOVE, 0, W(&to));
    EXPECT_EQ(rec::AttachedPos(drawable).x, 11);
    EXPECT_EQ(rec::AttachedPos(drawable).y, 22);
}

TEST_F(CatalogTest, InsertingTheRootOfAnEnvironmentTakesItOut) {
    Handle* env = RootEnv("env");
    Handle* root = Catalog("root");
    // Being the root takes both sides: the element has the environment, and the environment names
    // the element as its root. With only the first, insertion leaves the environment's root as it
    // is.
    SetEnv(root, env);
    SetRootOf(env, root);
    Handle* cat = Catalog("cat");  // no environment
    Log().Clear();
    Attach(root, cat);
    EXPECT_EQ(Log().Count("env ENV_25 null"), 1) << "ENV_SET_ROOT with null";
    EXPECT_EQ(H(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)), nullptr);
    EXPECT_EQ(EnvOf(root), nullptr) << "it takes the catalog's environment";

    // Into a catalog of another environment: out of the first, into the second.
    Handle* second = RootEnv("second");
    Handle* host = Catalog("host");
    SetEnv(host, second);
    Handle* root2 = Catalog("root2");
    SetEnv(root2, env);
    // The first half left env without a root, so the same environment can take root2 as its new
    // one.
    SetRootOf(env, root2);
    Log().Clear();
    Attach(root2, host);
    EXPECT_EQ(Log().Count("env ENV_25 null"), 1);
    EXPECT_EQ(H(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)), nullptr);
    EXPECT_EQ(EnvOf(root2), second);
    EXPECT_EQ(Log().Count("second ENV_25 null"), 0) << "the new environment's root is left alone";
}

TEST_F(CatalogTest, InsertingAnElementThatIsNotTheRootLeavesTheEnvironmentAlone) {
    Handle* env = RootEnv("env");
    Handle* other = Catalog("other");
    // The environment's root is a different catalog, so e merely belongs to the environment.
    // Inserting e must not clear that root.
    SetRootOf(env, other);
    Handle* e = Element("e");
    SetEnv(e, env);
    Handle* cat = Catalog("cat");
    SetEnv(cat, env);
    Log().Clear();
    Attach(e, cat);
    EXPECT_EQ(Log().Count("env ENV_25 null"), 0);
    EXPECT_EQ(H(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0)), other);
    EXPECT_EQ(EnvOf(e), env);
}

TEST_F(CatalogTest, RemoveAnswersZeroForNullAndStrangers) {
    Handle* cat = Catalog("cat");
    Handle* a = Element("a");
    Handle* stranger = Element("stranger");
    Attach(a, cat);
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, 0), 0);
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(stranger)), 0);
    EXPECT_EQ(ChildLabels(cat), Lines({"a"}));
    // Neither refused removal may touch the references: the test's own and the catalog's are both
    // still there.
    EXPECT_EQ(KZRetainCount(a), 2);
}

TEST_F(CatalogTest, DetachKeepsTheCountAndHandsTheContainersReferenceOver) {
    Handle* cat = Catalog("cat");
    Handle* unrelated = Catalog("unrelated");
    Handle* child = Element("child");
    Handle* loose = Element("loose");
    Attach(child, cat);
    ASSERT_EQ(KZRetainCount(child), 2);

    // The message goes to a catalog that does not hold the child. Detaching works on the container
    // the child is actually in, so any catalog can be asked.
    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, W(child)), 1);
    EXPECT_EQ(Count(cat), 0);
    EXPECT_EQ(Parent(child), nullptr);
    EXPECT_EQ(KZRetainCount(child), 2) << "the container's reference now belongs to the caller";
    // Gives back the reference that was handed over. Without this release the child would keep one
    // reference too many.
    KZRelease(child);

    // The answer is 1 here as well, so it does not tell the caller whether a reference was handed
    // over. Releasing on the strength of that answer alone would drop a reference the caller still
    // needs.
    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, W(loose)), 1);
    EXPECT_EQ(KZRetainCount(loose), 1) << "in no catalog: ownership does not change";
    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, 0), 0);
}

TEST_F(CatalogTest, DetachedSoleChildStaysAliveUntilTheCallerReleasesIt) {
    Handle* cat = Catalog("cat");
    // Made directly with rec::MakeWidget because the test gives up both references itself: its own
    // right after attaching, and the one handed over by the detach at the end.
    Handle* child = rec::MakeWidget("child");
    Attach(child, cat);
    KZRelease(child);  // the catalog holds the only reference
    ASSERT_EQ(KZRetainCount(child), 1);
    EXPECT_EQ(Cata(cat, CATA_DETACH, 0, W(child)), 1);
    EXPECT_EQ(Log().Count("child FINISH"), 0);
    EXPECT_EQ(KZRetainCount(child), 1);
    KZRelease(child);
    EXPECT_EQ(Log().Count("child FINISH"), 1);
}

TEST_F(CatalogTest, InsertThatCannotGrowTheListChangesNothing) {
    Handle* cat = Catalog("cat");
    Handle* x = Widget("x");
    Log().Clear();
    // Armed only after both objects exist, so the next allocation to fail is the one made by the
    // insertion. The call with zeros switches the failure off again.
    PlatFailAllocations(1, 0);  // the list's first array
    EXPECT_EQ(Insert(cat, x, CATA_POS_LAST), 0);
    PlatFailAllocations(0, 0);
    EXPECT_TRUE(Log().LinesOf("x").empty()) << "refused before anything was sent";
    EXPECT_EQ(Count(cat), 0);
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
    // The failure must not last: the same catalog accepts the same element as soon as memory can
    // be had.
    Attach(x, cat);
    EXPECT_EQ(ChildLabels(cat), Lines({"x"}));
}

TEST_F(CatalogTest, CatalogWhoseListCouldNotBeMadeIsEmptyAndRefusesChildren) {
    // With the handle pool warm, creation takes a body and then the list.
    KZRelease(KZCreateObj(TYPE_ELEM));
    bool sawListless = false;
    // Fails each allocation of the creation in turn. If the body fails there is no catalog and the
    // pass is skipped; if the list fails the catalog exists without one; a pass in which creation
    // succeeds fully gives an ordinary catalog with x in it.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        PlatFailAllocations(nth, 0);
        Handle* cat = KZCreateObj(TYPE_CATA);
        // Switched off before x is made and attached, so a count of zero afterwards comes from the
        // catalog's missing list and not from a later failed allocation.
        PlatFailAllocations(0, 0);
        if (!cat) continue;
        Handle* x = Element("x");
        Attach(x, cat);
        if (Count(cat) == 0) {
            sawListless = true;
            EXPECT_EQ(Parent(x), nullptr);
            EXPECT_EQ(KZRetainCount(x), 1);
            EXPECT_EQ(Walk(cat, WALK_BACKWARD | WALK_SUBELEMS), Lines({Label(cat)}));
            EXPECT_EQ(Cata(cat, CATA_FIND, 1, W("x")), 0);
            KZPoint delta = {1, 1};
            EXPECT_EQ(Elem(cat, ELEM_OFFSET_DEEP, 0, W(&delta)), 1);
            // Copying may fail, and that is accepted; a copy that is made has to be empty too.
            Handle* copy = KZCopyObject(cat);
            if (copy) {
                EXPECT_EQ(Count(copy), 0);
            }
            KZRelease(copy);
        }
        KZRelease(cat);
    }
    // Without this check the test would pass even if no pass had ever produced a catalog without a
    // list.
    EXPECT_TRUE(sawListless);
}

TEST_F(CatalogTest, RemoveFindsItsEntryAgainWhenAHandlerChangedTheList) {
    Handle* cat = Catalog("cat");
    Handle* a = Element("a");
    Handle* b = Widget("b");
    Handle* c = Element("c");
    Attach(a, cat);
    Attach(b, cat);
    Attach(c, cat);
    // While b is invalidated on its way out, a leaves and a new element arrives first.
    Handle* d = Element("d");
    // Runs in the middle of the removal, while b is still in the list. The list goes from a, b, c
    // to b, c and then to d, b, c; taking out b must leave d, c. A position remembered from before
    // the message cannot be relied on after it.
    rec::SetHook(b, [&](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_INVALIDATE && Parent(b) == cat) {
            Elem(a, ELEM_ATTACH_TO, 0, 0);
            Elem(d, ELEM_ATTACH_TO, W(cat), 0);
        }
        return false;
    });
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(b)), 1);
    EXPECT_EQ(ChildLabels(cat), Lines({"d", "c"}));
    // Each element that left is back to the test's own reference, so the catalog gave up its
    // reference to a and to b exactly once.
    EXPECT_EQ(KZRetainCount(b), 1);
    EXPECT_EQ(KZRetainCount(a), 1);
}

TEST_F(CatalogTest, FinishSurvivesAChildThatDetachesItsSiblings) {
    Handle* cat = rec::MakeWidget("cat", REC_TYPE_CONTAINER);
    Handle* first = Element("first");
    Handle* middle = Widget("middle");
    Handle* last = Element("last");
    Attach(first, cat);
    Attach(middle, cat);
    Attach(last, cat);
    // Set after all three insertions, so it first acts when the finishing catalog clears the
    // parent of middle. It then takes first out of the very list that the catalog is working
    // through.
    rec::SetHook(middle, [&](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_PARENT) {
            Elem(first, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    KZRelease(cat);
    for (Handle* h : {first, middle, last}) {
        EXPECT_EQ(Parent(h), nullptr) << Label(h);
        // A count of exactly 1 shows that the catalog's reference was dropped once. The risky one
        // is first, which could be released both by its own detaching and by the finishing
        // catalog.
        EXPECT_EQ(KZRetainCount(h), 1) << Label(h);
    }
}

// ---- the element messages it answers itself ---------------------------------------------------

TEST_F(CatalogTest, OffsetDeepGoesToEveryChildLastFirst) {
    Handle* cat = Widget("cat", REC_TYPE_CONTAINER);
    Attach(Widget("w1"), cat);
    Attach(Widget("w2"), cat);
    Handle* drawable = Attached("own", ATT_KIND_DRAWABLE);
    rec::AddAttached(cat, ATT_KIND_DRAWABLE, drawable);
    Log().Clear();
    KZPoint delta = {3, -4};
    EXPECT_EQ(Elem(cat, ELEM_OFFSET_DEEP, 0, W(&delta)), 1);
    // The children hear it in reverse order of insertion, w2 before w1. ATT_OFFSET is in the
    // filter so that a message to the catalog's own drawable would show up and fail the
    // comparison.
    EXPECT_EQ(Log().Lines({"ELEM_OFFSET_DEEP", "ATT_OFFSET"}),
              Lines({"cat ELEM_OFFSET_DEEP 3,-4", "w2 ELEM_OFFSET_DEEP 3,-4",
                     "w1 ELEM_OFFSET_DEEP 3,-4"}))
        << "the catalog's own attached objects are not touched";
    // Without a delta there is nothing to pass on, and the answer is 0.
    EXPECT_EQ(Elem(cat, ELEM_OFFSET_DEEP, 0, 0), 0);
}

TEST_F(CatalogTest, ClipFormsItsRectangleAndPassesItToChildrenOnly) {
    Handle* cat = Widget("cat", REC_TYPE_CONTAINER);
    // Gives the catalog the position (10, 20) and the size 100 by 50, hence the rectangle
    // 10,20,110,70 that the cases start from.
    rec::SetHook(cat, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord b, KZWord* r) {
        if (family != FAM_ELEM || !b) return false;
        if (selector == ELEM_GET_ABS_POS) {
            *reinterpret_cast<KZPoint*>(b) = KZPoint{10, 20};
        } else if (selector == ELEM_GET_SIZE) {
            *reinterpret_cast<KZSize*>(b) = KZSize{100, 50};
        } else {
            return false;
        }
        *r = 1;
        return true;
    });
    Attach(Widget("w1"), cat);
    Attach(Widget("w2"), cat);
    rec::AddAttached(cat, ATT_KIND_PLACED, Attached("placed", ATT_KIND_PLACED));
    struct Case {
        const char* name;
        bool bounded;
        KZRect bound;
        const char* expected;
    };
    // The bounded case takes the larger of the near edges and the smaller of the far ones: 50 over
    // 10, 20 over 0, 110 under 200, 40 under 70. Where nothing is left in common, the children
    // still get the message, with an all-zero rectangle.
    const Case cases[] = {
        {"unbounded", false, {0, 0, 0, 0}, "10,20,110,70"},
        {"bounded", true, {50, 0, 200, 40}, "50,20,110,40"},
        {"disjoint", true, {500, 500, 600, 600}, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        // A null bound means the catalog's own rectangle is passed on uncut.
        EXPECT_EQ(Elem(cat, ELEM_CLIP, 0, c.bounded ? W(&c.bound) : 0), 1);
        const std::string rect = c.expected;
        Lines clips = Log().Lines({"ELEM_CLIP", "ATT_CLIP"});
        // No ATT_CLIP: the catalog sends nothing to its own attached objects.
        ASSERT_EQ(clips.size(), 3u);
        // Only the start is compared, since the catalog's own entry carries the bound it was
        // given, which differs between cases. The children follow in order of insertion, unlike
        // with ELEM_OFFSET_DEEP.
        EXPECT_EQ(clips[0].rfind("cat ELEM_CLIP", 0), 0u);
        EXPECT_EQ(clips[1], "w1 ELEM_CLIP " + rect);
        EXPECT_EQ(clips[2], "w2 ELEM_CLIP " + rect);
    }
}

}  // namespace
}  // namespace kztest
