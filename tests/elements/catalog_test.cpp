// The catalog: its child list, insertion and removal with their references, parents,
// environments and offsets, detaching, name search, the tree walk, callback binding, copying,
// destruction order and the element messages it answers itself.
#include <gtest/gtest.h>

#include <algorithm>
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
    for (KZWord index : {KZWord{-1}, KZWord{1}, KZWord{0x7fffffff}}) {
        EXPECT_EQ(Cata(cat, CATA_GET, index), 0) << index;
    }
}

TEST_F(CatalogTest, UnansweredSelectorsAnswerZero) {
    Handle* cat = Catalog("cat");
    Attach(Element("a"), cat);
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* cat = Catalog("cat");
        Handle* a = Element("a");
        Handle* b = Element("b");
        Handle* x = Element("x");
        Attach(a, cat);
        Attach(b, cat);
        KZWord pos = c.after == -2 ? 0
                     : c.after == -1 ? CATA_POS_LAST
                     : c.after == -3 ? static_cast<KZWord>(0xFFFFFFFFu)
                                     : W(ChildAt(cat, c.after));
        EXPECT_EQ(Elem(x, ELEM_ATTACH_TO, W(cat), pos), 1);
        EXPECT_EQ(ChildLabels(cat), c.expected);
        EXPECT_EQ(Parent(x), cat);
        EXPECT_EQ(KZRetainCount(x), 2) << "the catalog holds one reference";
    }
}

TEST_F(CatalogTest, InsertAfterAHandleThatIsNoChildChangesNothing) {
    Handle* cat = Catalog("cat");
    Handle* a = Element("a");
    Handle* stranger = Element("stranger");
    Handle* x = Element("x");
    Attach(a, cat);
    EXPECT_EQ(Insert(cat, x, W(stranger)), 0);
    EXPECT_EQ(ChildLabels(cat), Lines({"a"}));
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
    // Through ELEM_ATTACH_TO the element has left its old container and is in none.
    Handle* other = Catalog("other");
    Attach(x, other);
    EXPECT_EQ(Elem(x, ELEM_ATTACH_TO, W(cat), W(stranger)), 1);
    EXPECT_EQ(Count(other), 0);
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
}

TEST_F(CatalogTest, InsertWithNullElementAnswersOneAndDoesNothing) {
    Handle* cat = Catalog("cat");
    EXPECT_EQ(Insert(cat, nullptr, CATA_POS_LAST), 1);
    EXPECT_EQ(Count(cat), 0);
}

TEST_F(CatalogTest, InsertSendsParentEnvironmentOffsetAndInvalidationInOrder) {
    Handle* env = Env("env");
    // A container that reports its absolute position as (100, 50).
    Handle* cat = Widget("cat", REC_TYPE_CONTAINER);
    rec::SetHook(cat, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord b, KZWord* r) {
        if (family != FAM_ELEM || selector != ELEM_GET_ABS_POS || !b) return false;
        *reinterpret_cast<KZPoint*>(b) = KZPoint{100, 50};
        *r = 1;
        return true;
    });
    SetEnv(cat, env);
    Handle* child = Widget("child");
    Log().Clear();
    Attach(child, cat);
    // The child's steps, and the catalog's answers the catalog itself asks for.
    auto ChildSteps = [] {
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
    EXPECT_EQ(ChildSteps(),
              Lines({"child ELEM_SET_PARENT cat", "child ELEM_GET_ENV", "cat ELEM_GET_ENV",
                     "child ELEM_SET_ENV env", "cat ELEM_GET_ABS_POS", "child ELEM_OFFSET 100,50",
                     "child ELEM_INVALIDATE null"}));
    EXPECT_EQ(EnvOf(child), env);
    EXPECT_EQ(Parent(child), cat);

    // Leaving: invalidated in the old window, environment gone, offset back, parent gone.
    Log().Clear();
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(child)), 1);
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
        KZPoint at = {7, 9};
        Elem(cat, ELEM_PUT_POS, 0, W(&at));
        SetEnv(cat, env);
        Handle* child = c.childIsCatalog ? Catalog("child") : Element("child");
        KZSize size = {5, 6};
        Elem(child, ELEM_PUT_SIZE, 0, W(&size));
        if (c.childIsCatalog) {
            Handle* w = Widget("w");
            at = KZPoint{3, 4};
            Elem(w, ELEM_PUT_POS, 0, W(&at));
            Attach(w, child);
        }
        if (c.childHasEnv) SetEnv(child, env);
        Log().Clear();
        Attach(child, cat);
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
    rec::AddAttached(child, ATT_KIND_DRAWABLE, drawable);
    Attach(child, cat);
    EXPECT_EQ(rec::AttachedPos(drawable).x, 101);
    EXPECT_EQ(rec::AttachedPos(drawable).y, 52);
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(child)), 1);
    EXPECT_EQ(rec::AttachedPos(drawable).x, 1);
    EXPECT_EQ(rec::AttachedPos(drawable).y, 2);
}

TEST_F(CatalogTest, InsertingTheRootOfAnEnvironmentTakesItOut) {
    Handle* env = RootEnv("env");
    Handle* root = Catalog("root");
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
    EXPECT_EQ(KZRetainCount(a), 2);
}

TEST_F(CatalogTest, DetachKeepsTheCountAndHandsTheContainersReferenceOver) {
    Handle* cat = Catalog("cat");
    Handle* unrelated = Catalog("unrelated");
    Handle* child = Element("child");
    Handle* loose = Element("loose");
    Attach(child, cat);
    ASSERT_EQ(KZRetainCount(child), 2);

    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, W(child)), 1);
    EXPECT_EQ(Count(cat), 0);
    EXPECT_EQ(Parent(child), nullptr);
    EXPECT_EQ(KZRetainCount(child), 2) << "the container's reference now belongs to the caller";
    KZRelease(child);

    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, W(loose)), 1);
    EXPECT_EQ(KZRetainCount(loose), 1) << "in no catalog: ownership does not change";
    EXPECT_EQ(Cata(unrelated, CATA_DETACH, 0, 0), 0);
}

TEST_F(CatalogTest, DetachedSoleChildStaysAliveUntilTheCallerReleasesIt) {
    Handle* cat = Catalog("cat");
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
    PlatFailAllocations(1, 0);  // the list's first array
    EXPECT_EQ(Insert(cat, x, CATA_POS_LAST), 0);
    PlatFailAllocations(0, 0);
    EXPECT_TRUE(Log().LinesOf("x").empty()) << "refused before anything was sent";
    EXPECT_EQ(Count(cat), 0);
    EXPECT_EQ(Parent(x), nullptr);
    EXPECT_EQ(KZRetainCount(x), 1);
    Attach(x, cat);
    EXPECT_EQ(ChildLabels(cat), Lines({"x"}));
}

TEST_F(CatalogTest, CatalogWhoseListCouldNotBeMadeIsEmptyAndRefusesChildren) {
    // With the handle pool warm, creation takes a body and then the list.
    KZRelease(KZCreateObj(TYPE_ELEM));
    bool sawListless = false;
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        PlatFailAllocations(nth, 0);
        Handle* cat = KZCreateObj(TYPE_CATA);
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
            Handle* copy = KZCopyObject(cat);
            if (copy) {
                EXPECT_EQ(Count(copy), 0);
            }
            KZRelease(copy);
        }
        KZRelease(cat);
    }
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
    rec::SetHook(b, [&](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_INVALIDATE && Parent(b) == cat) {
            Elem(a, ELEM_ATTACH_TO, 0, 0);
            Elem(d, ELEM_ATTACH_TO, W(cat), 0);
        }
        return false;
    });
    EXPECT_EQ(Cata(cat, CATA_REMOVE, 0, W(b)), 1);
    EXPECT_EQ(ChildLabels(cat), Lines({"d", "c"}));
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
    rec::SetHook(middle, [&](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_PARENT) {
            Elem(first, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    KZRelease(cat);
    for (Handle* h : {first, middle, last}) {
        EXPECT_EQ(Parent(h), nullptr) << Label(h);
        EXPECT_EQ(KZRetainCount(h), 1) << Label(h);
    }
}

// ---- name search -----------------------------------------------------------------------------

class CatalogFindTest : public CatalogTest {
protected:
    // root { btn(1), menu { btn(2), Button }, item }
    void SetUp() override {
        CatalogTest::SetUp();
        root = NamedCatalog("root");
        first = Element("btn1");
        Name(first, "btn");
        Attach(first, root);
        menu = NamedCatalog("menu");
        Attach(menu, root);
        nested = Element("btn2");
        Name(nested, "btn");
        Attach(nested, menu);
        upper = NamedWidget("Button");
        Attach(upper, menu);
        Attach(NamedWidget("item"), root);
    }
    Handle* Find(bool deep, const char* name) { return H(Cata(root, CATA_FIND, deep, W(name))); }

    Handle* root = nullptr;
    Handle* first = nullptr;
    Handle* menu = nullptr;
    Handle* nested = nullptr;
    Handle* upper = nullptr;
};

TEST_F(CatalogFindTest, FindsByExactName) {
    struct Case {
        bool deep;
        const char* name;
        const char* expected;  // label, or nullptr
    };
    const Case cases[] = {
        {false, "btn", "btn1"},       // direct children only
        {true, "btn", "btn2"},        // the latest child subtree wins
        {false, "Button", nullptr},   // inside a nested catalog
        {true, "Button", "Button"},
        {true, "button", nullptr},    // letter case matters
        {true, "bt", nullptr},        // same bytes, same length
        {true, "btnx", nullptr},
        {true, "menu", "menu"},       // a catalog child is itself a candidate
        {true, "root", nullptr},      // the receiving catalog's own name is never compared
        {true, "", nullptr},          // every element here has a name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.deep ? " deep" : " shallow"));
        Handle* hit = Find(c.deep, c.name);
        if (c.expected) {
            EXPECT_EQ(Label(hit), c.expected);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
    EXPECT_EQ(Cata(root, CATA_FIND, 1, 0), 0) << "null name";
}

TEST_F(CatalogFindTest, SearchesLaterChildrenFirstAndAChildBeforeItsContents) {
    Log().Clear();
    EXPECT_EQ(Find(true, "nothing"), nullptr);
    EXPECT_EQ(Log().Lines({"ELEM_GET_NAME"}),
              Lines({"item ELEM_GET_NAME", "Button ELEM_GET_NAME"}))
        << "recording widgets log their name queries; the plain elements and catalogs do not";
}

TEST_F(CatalogFindTest, EmptyNameFindsAnUnnamedElement) {
    Handle* unnamed = Element("unnamed");
    Attach(unnamed, menu);
    EXPECT_EQ(Find(true, ""), unnamed);
}

// ---- the walk --------------------------------------------------------------------------------

class CatalogWalkTest : public CatalogTest {
protected:
    // R { A { A1, A2 }, B (sub-elements S0, S1) }
    void SetUp() override {
        CatalogTest::SetUp();
        r = Catalog("R");
        a = Catalog("A");
        Attach(a, r);
        Attach(Element("A1"), a);
        Attach(Element("A2"), a);
        b = Widget("B");
        rec::AddSubElement(b, Element("S0"));
        rec::AddSubElement(b, Element("S1"));
        Attach(b, r);
    }
    Handle* r = nullptr;
    Handle* a = nullptr;
    Handle* b = nullptr;
};

TEST_F(CatalogWalkTest, VisitsInBothOrdersWithAndWithoutSubElements) {
    struct Case {
        uint32_t flags;
        Lines expected;
    };
    const Case cases[] = {
        {WALK_FORWARD | WALK_SUBELEMS, {"R", "A", "A1", "A2", "B", "S0", "S1"}},
        {WALK_FORWARD, {"R", "A", "A1", "A2", "B"}},
        {WALK_BACKWARD | WALK_SUBELEMS, {"S1", "S0", "B", "A2", "A1", "A", "R"}},
        {WALK_BACKWARD, {"B", "A2", "A1", "A", "R"}},
        {WALK_FORWARD | 0x10 | 0x80000000u, {"R", "A", "A1", "A2", "B"}},  // other bits ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        KZWord result = -1;
        EXPECT_EQ(Walk(r, c.flags, 0, &result), c.expected);
        EXPECT_EQ(result, 0);
    }
}

TEST_F(CatalogWalkTest, CallbackAnsweringZeroEndsTheWholeWalk) {
    struct Case {
        uint32_t flags;
        int stopAt;
        Lines expected;
    };
    const Case cases[] = {
        {WALK_FORWARD, 1, {"R"}},
        {WALK_BACKWARD | WALK_SUBELEMS, 1, {"S1"}},
        {WALK_BACKWARD, 1, {"B"}},
        {WALK_FORWARD | WALK_SUBELEMS, 3, {"R", "A", "A1"}},
        {WALK_BACKWARD, 4, {"B", "A2", "A1", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Walk(r, c.flags, c.stopAt), c.expected);
    }
}

TEST_F(CatalogWalkTest, OtherOrdersAndMissingCallbacksVisitNothing) {
    for (uint32_t order = 2; order <= 7; ++order) {
        KZWord result = -1;
        EXPECT_TRUE(Walk(r, order | WALK_SUBELEMS, 0, &result).empty()) << order;
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(Cata(r, CATA_WALK, WALK_FORWARD, 0), 0);
    WalkRequest none = {nullptr, 0};
    EXPECT_EQ(Cata(r, CATA_WALK, WALK_FORWARD, W(&none)), 0);
}

TEST_F(CatalogWalkTest, ForwardSubElementsStopAtTheFirstNullBackwardSkipsIt) {
    Handle* w = Widget("W");
    rec::AddSubElement(w, Element("W0"));
    rec::AddSubElement(w, nullptr);
    rec::AddSubElement(w, Element("W2"));
    Handle* holder = Catalog("H");
    Attach(w, holder);
    EXPECT_EQ(Walk(holder, WALK_FORWARD | WALK_SUBELEMS), Lines({"H", "W", "W0"}));
    EXPECT_EQ(Walk(holder, WALK_BACKWARD | WALK_SUBELEMS), Lines({"W2", "W0", "W", "H"}));
}

TEST_F(CatalogWalkTest, OnlyCatalogsAnswerTheWalk) {
    EXPECT_TRUE(Walk(b, WALK_FORWARD | WALK_SUBELEMS).empty());
}

TEST_F(CatalogTest, WalkOfADeepTreeVisitsEveryLevel) {
    // As deep as a tree may be: the walk keeps its own stack on the heap.
    constexpr int kDepth = CATA_MAX_DEPTH;
    Handle* top = Catalog("c0");
    Handle* node = top;
    for (int i = 1; i < kDepth; ++i) {
        Handle* inner = KZCreateObj(TYPE_CATA);
        rec::SetLabel(inner, "c" + std::to_string(i));
        Attach(inner, node);
        KZRelease(inner);
        node = inner;
    }
    Attach(Element("leaf"), node);
    Lines forward = Walk(top, WALK_FORWARD);
    Lines backward = Walk(top, WALK_BACKWARD);
    ASSERT_EQ(forward.size(), static_cast<size_t>(kDepth + 1));
    EXPECT_EQ(forward.front(), "c0");
    EXPECT_EQ(forward.back(), "leaf");
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
}

TEST_F(CatalogTest, WalkSurvivesACallbackThatRemovesTheNextChild) {
    Handle* cat = Catalog("cat");
    Handle* x = Element("x");
    Handle* y = Element("y");
    Handle* z = Element("z");
    Attach(x, cat);
    Attach(y, cat);
    Attach(z, cat);
    struct Ctx {
        Handle* y;
        Lines seen;
    } ctx = {y, {}};
    WalkRequest request = {[](Handle* e, KZWord u) -> KZWord {
                               Ctx* c = reinterpret_cast<Ctx*>(u);
                               c->seen.push_back(Label(e));
                               if (Label(e) == "x") Elem(c->y, ELEM_ATTACH_TO, 0, 0);
                               return 1;
                           },
                           W(&ctx)};
    Cata(cat, CATA_WALK, WALK_FORWARD, W(&request));
    // Elements are fetched by index when they are reached: y is gone, z moved to its place.
    EXPECT_EQ(ctx.seen, Lines({"cat", "x", "z"}));
}

// ---- callback binding ------------------------------------------------------------------------

KZWord KZ_CALL BoundA(Handle*, KZWord, KZWord, KZWord) { return 1; }
KZWord KZ_CALL BoundB(Handle*, KZWord, KZWord, KZWord) { return 2; }
KZWord KZ_CALL BoundC(Handle*, KZWord, KZWord, KZWord) { return 3; }

class CatalogBindTest : public CatalogTest {
protected:
    // root { ok, panel { cancel, (unnamed) }, widget with a sub-element named "sub" }
    void SetUp() override {
        CatalogTest::SetUp();
        root = NamedCatalog("root");
        ok = NamedWidget("ok");
        Attach(ok, root);
        panel = NamedCatalog("panel");
        Attach(panel, root);
        cancel = NamedWidget("cancel");
        Attach(cancel, panel);
        unnamed = Widget("unnamed");
        Attach(unnamed, panel);
        host = NamedWidget("host");
        sub = NamedWidget("sub");
        rec::AddSubElement(host, sub);
        Attach(host, root);
    }
    static std::pair<ElementCallback, KZWord> CallbackOf(Handle* h) {
        ElementCallback cb = nullptr;
        KZWord user = 0;
        Elem(h, ELEM_GET_CALLBACK, W(&cb), W(&user));
        return {cb, user};
    }
    Handle* root = nullptr;
    Handle* ok = nullptr;
    Handle* panel = nullptr;
    Handle* cancel = nullptr;
    Handle* unnamed = nullptr;
    Handle* host = nullptr;
    Handle* sub = nullptr;
};

TEST_F(CatalogBindTest, BindsByNameWhateverTheRowOrder) {
    const CallbackBinding sorted[] = {
        {"cancel", BoundB, 20}, {"ok", BoundA, 10}, {"root", BoundC, 30}, {"sub", BoundC, 40}};
    std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        for (Handle* h : {root, ok, panel, cancel, unnamed, host, sub}) {
            Elem(h, ELEM_SET_CALLBACK, 0, 0);
        }
        std::vector<CallbackBinding> rows;
        for (int i : order) rows.push_back(sorted[i]);
        EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, static_cast<KZWord>(rows.size()), W(rows.data())), 0);
        EXPECT_EQ(CallbackOf(ok), std::make_pair(ElementCallback(BoundA), KZWord{10}));
        EXPECT_EQ(CallbackOf(cancel), std::make_pair(ElementCallback(BoundB), KZWord{20}));
        EXPECT_EQ(CallbackOf(root), std::make_pair(ElementCallback(BoundC), KZWord{30}))
            << "the receiving catalog is visited too";
        EXPECT_EQ(CallbackOf(sub).first, nullptr) << "sub-elements are not bound";
        EXPECT_EQ(CallbackOf(panel).first, nullptr);
        EXPECT_EQ(CallbackOf(unnamed).first, nullptr);
        // The caller's rows are neither moved nor changed.
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, sorted[order[i]].name);
    }
}

TEST_F(CatalogBindTest, EmptyNameRowBindsUnnamedElements) {
    const CallbackBinding rows[] = {{"", BoundA, 7}};
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 1, W(rows)), 0);
    EXPECT_EQ(CallbackOf(unnamed), std::make_pair(ElementCallback(BoundA), KZWord{7}));
    EXPECT_EQ(CallbackOf(ok).first, nullptr);
}

TEST_F(CatalogBindTest, NonPositiveCountBindsNothing) {
    const CallbackBinding rows[] = {{"ok", BoundA, 10}};
    for (KZWord count : {KZWord{0}, KZWord{-1}, KZWord{-100}}) {
        EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, count, W(rows)), 0);
        EXPECT_EQ(CallbackOf(ok).first, nullptr) << count;
    }
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 1, 0), 0);
}

TEST_F(CatalogBindTest, NamesCompareAsUnsignedBytesShorterFirst) {
    // "ok" sorts before "ok2", and "\xe9" (above 0x7f) after every ASCII name.
    Handle* ok2 = NamedWidget("ok2");
    Attach(ok2, root);
    Handle* accent = NamedWidget("\xe9t\xe9");
    Attach(accent, root);
    const CallbackBinding rows[] = {
        {"\xe9t\xe9", BoundC, 3}, {"ok2", BoundB, 2}, {"a", BoundA, 9}, {"ok", BoundA, 1}};
    Cata(root, CATA_BIND_CALLBACKS, 4, W(rows));
    EXPECT_EQ(CallbackOf(ok).second, 1);
    EXPECT_EQ(CallbackOf(ok2).second, 2);
    EXPECT_EQ(CallbackOf(accent).second, 3);
}

TEST_F(CatalogBindTest, AllocationFailureBindsNothing) {
    const CallbackBinding rows[] = {{"ok", BoundA, 10}};
    PlatFailAllocations(1, 0);
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 1, W(rows)), 0);
    PlatFailAllocations(0, 0);
    EXPECT_EQ(CallbackOf(ok).first, nullptr);
}

// ---- copying ---------------------------------------------------------------------------------

TEST_F(CatalogTest, CopyGivesNewChildrenInOrderUnderTheCopy) {
    Handle* parent = Catalog("parent");
    Handle* src = NamedCatalog("src");
    Attach(src, parent);
    Handle* inner = NamedCatalog("inner");
    Attach(inner, src);
    Handle* deep = Element("deep");
    Name(deep, "deep");
    Attach(deep, inner);
    for (const char* n : {"one", "two"}) {
        Handle* e = Element(n);
        Name(e, n);
        Attach(e, src);
    }

    Handle* copy = Own(KZCopyObject(src));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Parent(copy), nullptr);
    ASSERT_EQ(Count(copy), 3);
    const char* names[] = {"inner", "one", "two"};
    for (int32_t i = 0; i < 3; ++i) {
        Handle* c = ChildAt(copy, i);
        EXPECT_NE(c, ChildAt(src, i)) << i;
        EXPECT_EQ(NameOf(c), names[i]);
        EXPECT_EQ(Parent(c), copy);
        EXPECT_EQ(KZRetainCount(c), 1) << "only the copy holds it";
    }
    // The nested catalog's subtree is copied too.
    Handle* innerCopy = ChildAt(copy, 0);
    ASSERT_EQ(Count(innerCopy), 1);
    EXPECT_NE(ChildAt(innerCopy, 0), deep);
    EXPECT_EQ(NameOf(ChildAt(innerCopy, 0)), "deep");
    EXPECT_EQ(Parent(ChildAt(innerCopy, 0)), innerCopy);
    // The source is untouched.
    EXPECT_EQ(ChildLabels(src), Lines({"inner", "one", "two"}));
    EXPECT_EQ(Parent(ChildAt(src, 1)), src);
    EXPECT_EQ(ChildLabels(inner), Lines({"deep"}));

    // The two lists are independent.
    Elem(ChildAt(copy, 2), ELEM_ATTACH_TO, 0, 0);
    EXPECT_EQ(Count(copy), 2);
    EXPECT_EQ(Count(src), 3);
}

TEST_F(CatalogTest, CopyMovesItsOwnDrawablesByMinusTheSourceParentsPosition) {
    // The source stands at (5, 7) inside a parent at (30, 40): absolute (35, 47).
    Handle* src = Widget("src", REC_TYPE_CONTAINER);
    rec::SetHook(src, [](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord b, KZWord* r) {
        if (family != FAM_ELEM || !b) return false;
        if (selector == ELEM_GET_ABS_POS) {
            *reinterpret_cast<KZPoint*>(b) = KZPoint{35, 47};
        } else if (selector == ELEM_GET_POS) {
            *reinterpret_cast<KZPoint*>(b) = KZPoint{5, 7};
        } else {
            return false;
        }
        *r = 1;
        return true;
    });
    Log().Clear();
    Handle* copy = Own(KZCopyObject(src));
    ASSERT_NE(copy, nullptr);
    Lines offsets;
    for (const rec::Entry& e : Log().Entries()) {
        if (e.what == "ELEM_OFFSET_ATTACHED") offsets.push_back(e.text.substr(e.who.size() + 1));
    }
    EXPECT_EQ(offsets, Lines({"ELEM_OFFSET_ATTACHED -30,-40"})) << "sent to the copy only";
}

TEST_F(CatalogTest, CopyUnderAllocationFailureLeavesTheSourceIntact) {
    Handle* src = Catalog("src");
    for (const char* n : {"a", "b", "c"}) Attach(Element(n), src);
    for (int nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        PlatFailAllocations(nth, 0);
        Handle* copy = KZCopyObject(src);
        PlatFailAllocations(0, 0);
        EXPECT_EQ(ChildLabels(src), Lines({"a", "b", "c"}));
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Parent(ChildAt(src, i)), src);
        if (copy) {
            EXPECT_LE(Count(copy), 3);
            for (int32_t i = 0; i < Count(copy); ++i) EXPECT_EQ(Parent(ChildAt(copy, i)), copy);
            KZRelease(copy);
        }
    }
}

// ---- destruction -----------------------------------------------------------------------------

TEST_F(CatalogTest, ReleasingTheLastReferenceDestroysChildrenLastFirst) {
    Handle* env = Env("env");
    Handle* cat = rec::MakeWidget("cat", REC_TYPE_CONTAINER);
    SetEnv(cat, env);
    for (const char* n : {"w1", "w2", "w3"}) {
        Handle* w = rec::MakeWidget(n);
        Attach(w, cat);
        KZRelease(w);
    }
    Log().Clear();
    KZRelease(cat);
    // The whole subtree first loses its environment, then the children go, the last first.
    EXPECT_EQ(Log().Lines({"ELEM_SET_ENV", "FINISH"}),
              Lines({"cat FINISH",  // the recording class's own finish runs first, then the catalog's
                     "w1 ELEM_SET_ENV null", "w2 ELEM_SET_ENV null", "w3 ELEM_SET_ENV null",
                     // DetachChild sends it again; the child already has none and answers 0
                     "w3 ELEM_SET_ENV null", "w3 FINISH", "w2 ELEM_SET_ENV null", "w2 FINISH",
                     "w1 ELEM_SET_ENV null", "w1 FINISH"}));
}

TEST_F(CatalogTest, ChildHeldElsewhereSurvivesItsCatalog) {
    Handle* cat = rec::MakeWidget("cat", REC_TYPE_CONTAINER);
    Handle* kept = Widget("kept");
    Attach(kept, cat);
    KZRelease(cat);
    EXPECT_EQ(Parent(kept), nullptr);
    EXPECT_EQ(KZRetainCount(kept), 1);
    EXPECT_EQ(Log().Count("kept FINISH"), 0);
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
    EXPECT_EQ(Log().Lines({"ELEM_OFFSET_DEEP", "ATT_OFFSET"}),
              Lines({"cat ELEM_OFFSET_DEEP 3,-4", "w2 ELEM_OFFSET_DEEP 3,-4",
                     "w1 ELEM_OFFSET_DEEP 3,-4"}))
        << "the catalog's own attached objects are not touched";
    EXPECT_EQ(Elem(cat, ELEM_OFFSET_DEEP, 0, 0), 0);
}

TEST_F(CatalogTest, ClipFormsItsRectangleAndPassesItToChildrenOnly) {
    Handle* cat = Widget("cat", REC_TYPE_CONTAINER);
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
    const Case cases[] = {
        {"unbounded", false, {0, 0, 0, 0}, "10,20,110,70"},
        {"bounded", true, {50, 0, 200, 40}, "50,20,110,40"},
        {"disjoint", true, {500, 500, 600, 600}, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log().Clear();
        EXPECT_EQ(Elem(cat, ELEM_CLIP, 0, c.bounded ? W(&c.bound) : 0), 1);
        const std::string rect = c.expected;
        Lines clips = Log().Lines({"ELEM_CLIP", "ATT_CLIP"});
        // No ATT_CLIP: the catalog sends nothing to its own attached objects.
        ASSERT_EQ(clips.size(), 3u);
        EXPECT_EQ(clips[0].rfind("cat ELEM_CLIP", 0), 0u);
        EXPECT_EQ(clips[1], "w1 ELEM_CLIP " + rect);
        EXPECT_EQ(clips[2], "w2 ELEM_CLIP " + rect);
    }
}

// ---- the list's invariants under hosts and exhausted memory ----------------------------------

TEST_F(CatalogTest, AnElementAlreadyPlacedIsRefusedAndNothingChanges) {
    Handle* first = Catalog("first");
    Handle* second = Catalog("second");
    Handle* x = Widget("x");
    Attach(x, first);
    const int32_t refs = KZRetainCount(x);

    Log().Clear();
    EXPECT_EQ(Insert(first, x, CATA_POS_LAST), 0) << "twice into one catalog";
    EXPECT_EQ(Insert(first, x, 0), 0);
    EXPECT_EQ(Insert(second, x, CATA_POS_LAST), 0) << "into a second catalog";
    EXPECT_TRUE(Log().LinesOf("x").empty()) << "refused before anything was sent";
    EXPECT_EQ(ChildLabels(first), Lines({"x"}));
    EXPECT_EQ(Count(second), 0);
    EXPECT_EQ(Parent(x), first);
    EXPECT_EQ(KZRetainCount(x), refs);

    // Listed without naming its container (a host cleared the link): still refused.
    Elem(x, ELEM_SET_PARENT, 0, 0);
    EXPECT_EQ(Insert(first, x, CATA_POS_LAST), 0);
    EXPECT_EQ(Count(first), 1);
    Elem(x, ELEM_SET_PARENT, 0, W(first));

    // ELEM_ATTACH_TO leaves the old container first, so it still moves the element.
    EXPECT_EQ(Elem(x, ELEM_ATTACH_TO, W(second), CATA_POS_LAST), 1);
    EXPECT_EQ(Count(first), 0);
    EXPECT_EQ(ChildLabels(second), Lines({"x"}));
    EXPECT_EQ(Parent(x), second);
    EXPECT_EQ(KZRetainCount(x), refs);
    // The first catalog's later removal cannot clear the parent the second one set.
    EXPECT_EQ(Cata(first, CATA_REMOVE, 0, W(x)), 0);
    EXPECT_EQ(Parent(x), second);
}

TEST_F(CatalogTest, RemovalWhoseShrinkCannotAllocateStillTakesTheEntryOut) {
    // Forty children in an array of 64 slots; once a dozen are left, the removals come to the
    // points where the array would be halved.
    Handle* cat = Catalog("cat");
    std::vector<Handle*> kids;
    for (int i = 0; i < 40; ++i) {
        Handle* w = rec::MakeWidget("w" + std::to_string(i));
        Attach(w, cat);
        KZRelease(w);  // the catalog holds the only reference
        kids.push_back(w);
    }
    auto take = [&](Handle* w) {
        EXPECT_EQ(Cata(cat, CATA_DETACH, 0, W(w)), 1);
        EXPECT_EQ(Parent(w), nullptr);
        KZRelease(w);  // the reference the catalog gave up
    };
    for (int i = 0; i < 28; ++i) take(kids[static_cast<size_t>(i)]);
    ASSERT_EQ(Count(cat), 12);
    PlatFailAllocations(1, 1);  // no allocation succeeds from here
    for (int i = 28; i < 34; ++i) {
        SCOPED_TRACE(i);
        take(kids[static_cast<size_t>(i)]);
        EXPECT_EQ(Count(cat), 39 - i);
        for (int32_t k = 0; k < Count(cat); ++k) EXPECT_NE(ChildAt(cat, k), kids[static_cast<size_t>(i)]);
    }
    PlatFailAllocations(0, 0);
    EXPECT_EQ(ChildLabels(cat), Lines({"w34", "w35", "w36", "w37", "w38", "w39"}));
    Log().Clear();
    Disown(cat);
    KZRelease(cat);  // destroys the six that are left, and touches no released handle
    EXPECT_EQ(Log().Lines({"FINISH"}), Lines({"w39 FINISH", "w38 FINISH", "w37 FINISH",
                                              "w36 FINISH", "w35 FINISH", "w34 FINISH"}));
}

TEST_F(CatalogTest, AChildThatMovesItselfWhileBeingRemovedEndsInItsNewCatalogOnly) {
    // Whichever of the removal's messages the child answers by moving into another catalog,
    // the move is complete and the removal does not undo it or give up a reference twice.
    static bool moved;  // the hooks outlive each round
    for (uint32_t on : {ELEM_INVALIDATE, ELEM_SET_ENV, ELEM_OFFSET, ELEM_SET_PARENT}) {
        SCOPED_TRACE(rec::ElemSelectorName(on));
        moved = false;
        Handle* env = Env("env");
        Handle* first = Catalog("first");
        Handle* second = Catalog("second");
        SetEnv(first, env);
        Handle* x = rec::MakeWidget("x");
        Attach(x, first);
        KZRelease(x);  // first holds the only reference
        rec::SetHook(x, [on, second](Handle* self, uint32_t family, uint32_t selector,
                                             KZWord, KZWord, KZWord*) {
            if (family == FAM_ELEM && selector == on && !moved) {
                moved = true;
                KZInterface(self, FAM_ELEM, ELEM_ATTACH_TO, W(second), CATA_POS_LAST);
            }
            return false;
        });
        KZRetain(x);  // the test's, to look at it afterwards
        EXPECT_EQ(Cata(first, CATA_REMOVE, 0, W(x)), 1);
        EXPECT_TRUE(moved);
        EXPECT_EQ(Count(first), 0);
        EXPECT_EQ(ChildLabels(second), Lines({"x"}));
        // A hook that moves the child before its class has stored the null parent has that
        // store come last: the link is the class's to keep right.
        if (on != ELEM_SET_PARENT) {
            EXPECT_EQ(Parent(x), second);
        }
        EXPECT_EQ(KZRetainCount(x), 2) << "the test's and the second catalog's";
        KZRelease(x);
    }
}

// Host classes derived from the catalog, two levels deep, whose copy callbacks refuse one of
// their two calls on request: the private duplicate (null source) or the copy itself.
struct Refusal {
    int level;         // 1 or 2; 0 refuses nothing
    bool duplicate;    // refuse the null-source call, else the call with the source
};
Refusal gRefusal = {0, false};

template <int L>
KZWord KZ_CALL RefusingCopy(Handle* source, Handle*) {
    const bool refuse = gRefusal.level == L && gRefusal.duplicate == (source == nullptr);
    return refuse ? 0 : 1;
}
ClassDesc gRefusing1 = {nullptr, 0, 0, 0, 0, nullptr, nullptr, RefusingCopy<1>, nullptr, nullptr};
ClassDesc gRefusing2 = {nullptr, 0, 0, 0, 0, nullptr, nullptr, RefusingCopy<2>, nullptr, nullptr};
constexpr KZTypeId kRefusing1 = KZ_FOURCC('r', 'f', 's', '1');
constexpr KZTypeId kRefusing2 = KZ_FOURCC('r', 'f', 's', '2');

TEST_F(CatalogTest, ARefusedCopyLeavesTheSourceExactlyAsItWas) {
    ASSERT_EQ(RegisterCKZClass(kRefusing1, TYPE_CATA, &gRefusing1), 1);
    ASSERT_EQ(RegisterCKZClass(kRefusing2, kRefusing1, &gRefusing2), 1);
    Handle* env = Env("env");
    Handle* src = Own(KZCreateObj(kRefusing2));
    rec::SetLabel(src, "src");
    SetEnv(src, env);
    for (const char* n : {"a", "b", "c"}) {
        Handle* w = rec::MakeWidget(n);
        Attach(w, src);
        KZRelease(w);  // the source holds the only reference
    }
    const Refusal cases[] = {{1, true}, {1, false}, {2, true}, {2, false}};
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.duplicate ? " duplicate" : " copy"));
        gRefusal = c;
        const int32_t live = PlatLiveAllocations();
        Log().Clear();
        EXPECT_EQ(KZCopyObject(src), nullptr);
        gRefusal = {0, false};
        EXPECT_EQ(ChildLabels(src), Lines({"a", "b", "c"}));
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Parent(ChildAt(src, i)), src);
            EXPECT_EQ(EnvOf(ChildAt(src, i)), env);
            EXPECT_EQ(KZRetainCount(ChildAt(src, i)), 1);
        }
        EXPECT_EQ(EnvOf(src), env);
        EXPECT_EQ(KZRetainCount(src), 1);
        EXPECT_EQ(Log().Count("a FINISH") + Log().Count("b FINISH") + Log().Count("c FINISH"), 0);
        EXPECT_TRUE(Log().LinesOf("env").empty()) << "the source's environment hears nothing";
        EXPECT_EQ(PlatLiveAllocations(), live) << "only what the copy made is freed";
    }
    Handle* copy = KZCopyObject(src);
    ASSERT_NE(copy, nullptr) << "accepted when nobody refuses";
    EXPECT_EQ(Count(copy), 3);
    KZRelease(copy);
    EXPECT_EQ(ChildLabels(src), Lines({"a", "b", "c"}));
}

TEST_F(CatalogTest, AFinishedHostSubclassIsSentNothingByTheCatalogsTeardown) {
    Handle* env = Env("env");
    Handle* cat = rec::MakeWidget("cat", REC_TYPE_CONTAINER);
    SetEnv(cat, env);
    KZPoint at = {30, 40};
    Elem(cat, ELEM_PUT_POS, 0, W(&at));
    Handle* kept = Widget("kept");  // outlives the catalog
    Handle* placed = Attached("placed", ATT_KIND_DRAWABLE, KZPoint{5, 5});
    rec::AddAttached(kept, ATT_KIND_DRAWABLE, placed);
    Attach(kept, cat);
    for (const char* n : {"w1", "w2"}) {
        Handle* w = rec::MakeWidget(n);
        Attach(w, cat);
        KZRelease(w);
    }
    ASSERT_EQ(rec::AttachedPos(placed).x, 35);
    Log().Clear();
    KZRelease(cat);
    EXPECT_EQ(Log().LinesOf("cat"), Lines({"cat FINISH"}));
    // Its finish forgot its label: whatever reached it afterwards is logged under its number.
    EXPECT_TRUE(Log().LinesOf(Label(cat)).empty()) << "nothing reaches the catalog after its finish";
    // The teardown still did its work from the catalog's own blocks.
    EXPECT_EQ(Log().Count("env ENV_MARK_REBUILD"), 4) << "the catalog and its three children";
    EXPECT_EQ(EnvOf(kept), nullptr);
    EXPECT_EQ(Parent(kept), nullptr);
    EXPECT_EQ(rec::AttachedPos(placed).x, 5) << "its drawables back where no container puts them";
    EXPECT_EQ(rec::AttachedPos(placed).y, 5);
    EXPECT_EQ(Log().Lines({"FINISH"}), Lines({"cat FINISH", "w2 FINISH", "w1 FINISH"}));
}

TEST_F(CatalogTest, ADyingCatalogTakesNoChildren) {
    // A child whose environment handler puts a new element into the catalog being finished.
    Handle* env = Env("env");
    Handle* cat = Catalog("cat");
    Disown(cat);
    SetEnv(cat, env);
    Handle* child = rec::MakeWidget("child");
    Attach(child, cat);
    KZRelease(child);
    Handle* late = Widget("late");
    rec::SetHook(child, [cat, late](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord,
                                    KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_SET_ENV) {
            KZInterface(late, FAM_ELEM, ELEM_ATTACH_TO, W(cat), CATA_POS_LAST);
        }
        return false;
    });
    KZRelease(cat);
    EXPECT_EQ(Parent(late), nullptr) << "no parent that is gone";
    EXPECT_EQ(KZRetainCount(late), 1) << "no reference left in a destroyed list";
}

}  // namespace
}  // namespace kztest
