// Catalog trees as a whole: reference counts of the moves between real catalogs, attached
// objects following a subtree in and out, handlers that change the tree while a walk, a
// search or a load runs through it (run under AddressSanitizer, a use of a destroyed element
// fails), and a generated layout of 100k elements loaded, walked, searched and released with
// a call stack that does not grow with the number of elements.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "elements/layout_fixture.h"
#include "platform/platform.h"

namespace kztest {
namespace {

using Lines = std::vector<std::string>;
using rec::Label;
using rec::Log;

// ---- reference counts of moves between real catalogs ----------------------------------------

class CatalogMoveTest : public CatalogTest {};

TEST_F(CatalogMoveTest, EveryMoveBalancesTheReferencesAsItsSelectorSays) {
    enum class Start { kLoose, kInC1 };
    struct Case {
        const char* name;
        Start start;
        std::function<KZWord(Handle* e, Handle* c1, Handle* c2, Handle* stranger)> op;
        int32_t countChange;  // of KZRetainCount(e)
        int container;        // 0: none, 1: c1, 2: c2
        Lines c1Children;
    };
    auto attach = [](Handle* e, Handle* to, KZWord pos) { return Elem(e, ELEM_ATTACH_TO, W(to), pos); };
    auto move = [](Handle* e, Handle* to, KZWord pos) { return Elem(e, ELEM_MOVE_TO, W(to), pos); };
    const Case cases[] = {
        {"attach from none", Start::kLoose,
         [&](Handle* e, Handle* c1, Handle*, Handle*) { return attach(e, c1, CATA_POS_LAST); }, 1, 1,
         {"s", "e"}},
        {"attach between catalogs", Start::kInC1,
         [&](Handle* e, Handle*, Handle* c2, Handle*) { return attach(e, c2, CATA_POS_LAST); }, 0, 2,
         {"s"}},
        {"attach out", Start::kInC1,
         [&](Handle* e, Handle*, Handle*, Handle*) { return attach(e, nullptr, 0); }, -1, 0, {"s"}},
        {"attach after itself", Start::kInC1,  // it has left before the position is looked for
         [&](Handle* e, Handle* c1, Handle*, Handle*) { return attach(e, c1, W(e)); }, -1, 0, {"s"}},
        {"move from none", Start::kLoose,
         [&](Handle* e, Handle* c1, Handle*, Handle*) { return move(e, c1, CATA_POS_FIRST); }, 0, 1,
         {"e", "s"}},
        {"move between catalogs", Start::kInC1,
         [&](Handle* e, Handle*, Handle* c2, Handle*) { return move(e, c2, CATA_POS_FIRST); }, 0, 2,
         {"s"}},
        {"move within its catalog", Start::kInC1,
         [&](Handle* e, Handle* c1, Handle*, Handle*) { return move(e, c1, CATA_POS_FIRST); }, 0, 1,
         {"e", "s"}},
        {"move out", Start::kInC1,
         [&](Handle* e, Handle*, Handle*, Handle*) { return move(e, nullptr, 0); }, 0, 0, {"s"}},
        {"move after a stranger", Start::kInC1,
         [&](Handle* e, Handle*, Handle* c2, Handle* stranger) { return move(e, c2, W(stranger)); }, 0,
         0, {"s"}},
        {"detach through another catalog", Start::kInC1,
         [&](Handle* e, Handle*, Handle* c2, Handle*) { return Cata(c2, CATA_DETACH, 0, W(e)); }, 0, 0,
         {"s"}},
        {"detach a loose element", Start::kLoose,
         [&](Handle* e, Handle*, Handle* c2, Handle*) { return Cata(c2, CATA_DETACH, 0, W(e)); }, 0, 0,
         {"s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* c1 = Catalog("c1");
        Handle* c2 = Catalog("c2");
        Handle* stranger = Element("stranger");
        Attach(Element("s"), c1);
        Handle* e = KZCreateObj(TYPE_ELEM);  // the test's own reference
        rec::SetLabel(e, "e");
        if (c.start == Start::kInC1) Attach(e, c1);
        const int32_t before = KZRetainCount(e);
        EXPECT_EQ(c.op(e, c1, c2, stranger), 1);
        EXPECT_EQ(KZRetainCount(e), before + c.countChange);
        Handle* const containers[] = {nullptr, c1, c2};
        EXPECT_EQ(Parent(e), containers[c.container]);
        EXPECT_EQ(ChildLabels(c1), c.c1Children);
        EXPECT_EQ(Count(c2), c.container == 2 ? 1 : 0);
        // Whatever the case, the caller now holds every reference but the container's.
        Cata(c1, CATA_DETACH, 0, W(e));
        for (int32_t n = KZRetainCount(e); n > 0; --n) KZRelease(e);
    }
}

TEST_F(CatalogMoveTest, ACatalogIsNeverPutInsideItselfOrItsOwnSubtree) {
    // outer { inner { leaf } }
    Handle* outer = Catalog("outer");
    Handle* inner = Catalog("inner");
    Attach(inner, outer);
    Attach(Element("leaf"), inner);
    EXPECT_EQ(Insert(outer, outer, CATA_POS_LAST), 0);
    EXPECT_EQ(Insert(inner, outer, CATA_POS_LAST), 0);
    EXPECT_EQ(Count(outer), 1);
    EXPECT_EQ(Parent(outer), nullptr);
    // Through ELEM_ATTACH_TO and ELEM_MOVE_TO the move is refused before the catalog leaves
    // its container: nothing changes, and a catalog that only its container held survives.
    for (uint32_t selector : {ELEM_ATTACH_TO, ELEM_MOVE_TO}) {
        {
            SCOPED_TRACE(selector);
            EXPECT_EQ(Elem(inner, selector, W(inner), CATA_POS_LAST), 0);
            EXPECT_EQ(Parent(inner), outer);
            EXPECT_EQ(Count(outer), 1);
            EXPECT_EQ(Count(inner), 1);
            EXPECT_EQ(KZRetainCount(inner), 2);
            EXPECT_EQ(Walk(outer, WALK_FORWARD), Lines({"outer", "inner", "leaf"}));
        }
    }
}

TEST_F(CatalogMoveTest, AParentChainThatNeverEndsCountsAsACycle) {
    // A host closed two catalogs into a loop of parent links; the cycle check must end.
    Handle* a = Catalog("a");
    Handle* b = Catalog("b");
    Elem(a, ELEM_SET_PARENT, 0, W(b));
    Elem(b, ELEM_SET_PARENT, 0, W(a));
    Handle* c = Catalog("c");
    EXPECT_EQ(Insert(a, c, CATA_POS_LAST), 0);
    EXPECT_EQ(Count(a), 0);
    EXPECT_EQ(Parent(c), nullptr);
    // Nor does anything else join: below a chain that never ends, it would lie deeper than any
    // bound. Once the loop is opened, it does.
    Handle* leaf = Element("leaf");
    EXPECT_EQ(Insert(a, leaf, CATA_POS_LAST), 0);
    EXPECT_EQ(Parent(leaf), nullptr);
    Elem(a, ELEM_SET_PARENT, 0, 0);
    EXPECT_EQ(Insert(a, leaf, CATA_POS_LAST), 1);
    EXPECT_EQ(Cata(a, CATA_REMOVE, 0, W(leaf)), 1);
    Elem(b, ELEM_SET_PARENT, 0, 0);
}

TEST_F(CatalogMoveTest, AttachedObjectsFollowASubtreeInAndOut) {
    // outer at (100, 50); inner at (10, 20) holds w, whose drawable stands at (1, 2).
    Handle* outer = Catalog("outer");
    KZPoint at = {100, 50};
    Elem(outer, ELEM_PUT_POS, 0, W(&at));
    Handle* other = Catalog("other");
    at = KZPoint{-7, 300};
    Elem(other, ELEM_PUT_POS, 0, W(&at));
    Handle* inner = Catalog("inner");
    at = KZPoint{10, 20};
    Elem(inner, ELEM_PUT_POS, 0, W(&at));
    Handle* w = Widget("w");
    Handle* drawable = Attached("drawable", ATT_KIND_DRAWABLE, KZPoint{1, 2});
    rec::AddAttached(w, ATT_KIND_DRAWABLE, drawable);
    Attach(w, inner);  // inner is a root at (10, 20): its absolute position
    auto pos = [&] {
        const KZPoint p = rec::AttachedPos(drawable);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    };
    EXPECT_EQ(pos(), "11,22");
    Attach(inner, outer);  // the whole subtree moves by outer's absolute position
    EXPECT_EQ(pos(), "111,72");
    EXPECT_EQ(Elem(inner, ELEM_MOVE_TO, W(other), CATA_POS_LAST), 1);
    EXPECT_EQ(pos(), "4,322");
    EXPECT_EQ(Cata(other, CATA_REMOVE, 0, W(inner)), 1);
    EXPECT_EQ(pos(), "11,22") << "back where it was before the subtree entered anything";
}

// ---- handlers that change the tree during a walk ---------------------------------------------

// R { A { A1, A2 }, B, C }, every element held by R alone, so that removing one destroys it.
class CatalogWalkChangeTest : public CatalogTest {
public:
    void SetUp() override {
        CatalogTest::SetUp();
        Build();
    }
    void TearDown() override {
        KZRelease(r);
        CatalogTest::TearDown();
    }
    void Build() {
        r = KZCreateObj(TYPE_CATA);
        rec::SetLabel(r, "R");
        a = Add("A", r, true);
        Add("A1", a);
        Add("A2", a);
        Add("B", r);
        Add("C", r);
    }
    // A new element (a catalog when asked) attached at the end of cat; cat holds the only
    // reference.
    static Handle* Add(const std::string& label, Handle* cat, bool catalog = false,
                       KZWord pos = CATA_POS_LAST) {
        Handle* h = KZCreateObj(catalog ? TYPE_CATA : TYPE_ELEM);
        rec::SetLabel(h, label);
        Elem(h, ELEM_ATTACH_TO, W(cat), pos);
        KZRelease(h);
        return h;
    }
    Handle* Find(const std::string& label) {
        Handle* hit = nullptr;
        WalkOver(r, WALK_FORWARD, [&](Handle* e) {
            if (Label(e) == label) hit = e;
        });
        return hit;
    }
    // Walks with action run on every visit; answers the labels visited.
    static Lines WalkOver(Handle* root, uint32_t flags, std::function<void(Handle*)> action) {
        struct Ctx {
            std::function<void(Handle*)>* action;
            Lines seen;
        } ctx = {&action, {}};
        WalkRequest request = {[](Handle* e, KZWord u) -> KZWord {
                                   Ctx* c = reinterpret_cast<Ctx*>(u);
                                   c->seen.push_back(Label(e));
                                   (*c->action)(e);
                                   return 1;
                               },
                               W(&ctx)};
        Cata(root, CATA_WALK, static_cast<KZWord>(flags), W(&request));
        return ctx.seen;
    }
    Handle* r = nullptr;
    Handle* a = nullptr;
};

TEST_F(CatalogWalkChangeTest, ChangesAreSeenAtTheIndexesAsTheyStandWhenReached) {
    struct Case {
        const char* name;
        uint32_t flags;
        const char* at;  // the visit whose callback makes the change
        std::function<void(CatalogWalkChangeTest*)> change;
        Lines expected;
    };
    const Case cases[] = {
        {"forward: a later sibling destroyed", WALK_FORWARD, "A1",
         [](CatalogWalkChangeTest* t) { Elem(t->Find("B"), ELEM_ATTACH_TO, 0, 0); },
         {"R", "A", "A1", "A2", "C"}},
        {"forward: the whole next subtree destroyed", WALK_FORWARD, "R",
         [](CatalogWalkChangeTest* t) { Elem(t->a, ELEM_ATTACH_TO, 0, 0); }, {"R", "B", "C"}},
        {"forward: a passed leaf destroyed", WALK_FORWARD, "A2",
         [](CatalogWalkChangeTest* t) { Elem(t->Find("A1"), ELEM_ATTACH_TO, 0, 0); },
         {"R", "A", "A1", "A2", "B", "C"}},
        {"forward: a passed subtree destroyed", WALK_FORWARD, "B",
         // C moves into B's index, which the walk has passed: fetched by index, it is missed.
         [](CatalogWalkChangeTest* t) { Elem(t->a, ELEM_ATTACH_TO, 0, 0); }, {"R", "A", "A1", "A2", "B"}},
        {"forward: children added after the current one", WALK_FORWARD, "A1",
         [](CatalogWalkChangeTest* t) {
             Add("A3", t->a);
             Handle* d = Add("D", t->r, true);
             Add("D1", d);
         },
         {"R", "A", "A1", "A2", "A3", "B", "C", "D", "D1"}},
        {"forward: a subtree added at the end", WALK_FORWARD, "B",
         [](CatalogWalkChangeTest* t) {
             Handle* e = Add("E", t->r, true);
             Add("E1", e);
         },
         {"R", "A", "A1", "A2", "B", "C", "E", "E1"}},
        {"backward: the current leaf destroyed", WALK_BACKWARD, "C",
         [](CatalogWalkChangeTest* t) { Elem(t->Find("C"), ELEM_ATTACH_TO, 0, 0); },
         {"C", "B", "A2", "A1", "A", "R"}},
        {"backward: the current catalog destroyed with its children", WALK_BACKWARD, "A",
         [](CatalogWalkChangeTest* t) { Elem(t->a, ELEM_ATTACH_TO, 0, 0); },
         {"C", "B", "A2", "A1", "A", "R"}},
        {"backward: an earlier sibling destroyed", WALK_BACKWARD, "C",
         [](CatalogWalkChangeTest* t) { Elem(t->Find("B"), ELEM_ATTACH_TO, 0, 0); },
         // B's place at index 1 now holds C, which is visited again: fetched by index.
         {"C", "C", "A2", "A1", "A", "R"}},
        {"backward: a child inserted first", WALK_BACKWARD, "B",
         // X takes index 0, which is reached next; A has moved up into a passed index.
         [](CatalogWalkChangeTest* t) { Add("X", t->r, false, CATA_POS_FIRST); },
         {"C", "B", "X", "R"}},
        {"backward: a child inserted last", WALK_BACKWARD, "B",
         [](CatalogWalkChangeTest* t) { Add("X", t->r); }, {"C", "B", "A2", "A1", "A", "R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KZRelease(r);
        Build();
        bool done = false;
        const Lines seen = WalkOver(r, c.flags, [&](Handle* e) {
            if (!done && Label(e) == c.at) {
                done = true;
                c.change(this);
            }
        });
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(CatalogWalkChangeTest, StacksThatCannotGrowEndTheWalkWhereItWouldDescend) {
    // Leaves and the node being worked on take no stack slot: a walk over R's own children
    // needs no memory; descending into A below R needs a slot for R.
    Handle* flat = KZCreateObj(TYPE_CATA);
    rec::SetLabel(flat, "F");
    Add("x", flat);
    Add("y", flat);
    PlatFailAllocations(1, 1);
    const Lines flatSeen = WalkOver(flat, WALK_BACKWARD, [](Handle*) {});
    const Lines deepSeen = WalkOver(r, WALK_FORWARD, [](Handle*) {});
    PlatFailAllocations(0, 0);
    EXPECT_EQ(flatSeen, Lines({"y", "x", "F"}));
    EXPECT_EQ(deepSeen, Lines({"R", "A"}));
    EXPECT_EQ(WalkOver(r, WALK_FORWARD, [](Handle*) {}), Lines({"R", "A", "A1", "A2", "B", "C"}));
    KZRelease(flat);
}

TEST_F(CatalogWalkChangeTest, BindingSurvivesANameQueryThatDestroysTheElement) {
    // A widget held by R alone leaves the tree while its name is read for binding.
    Handle* w = rec::MakeWidget("w");
    Name(w, "w");
    Attach(w, r);
    KZRelease(w);
    rec::SetHook(w, [](Handle* self, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_GET_NAME) Elem(self, ELEM_ATTACH_TO, 0, 0);
        return false;
    });
    Handle* b = Find("B");
    Name(b, "B");
    const CallbackBinding rows[] = {{"w", rec::RecordingCallback, 7}, {"B", rec::RecordingCallback, 8}};
    Log().Clear();
    EXPECT_EQ(Cata(r, CATA_BIND_CALLBACKS, 2, W(rows)), 0);
    EXPECT_EQ(Log().Count("w FINISH"), 1);
    EXPECT_EQ(Count(r), 3);
    Elem(b, ELEM_CALL, 5, 6);
    EXPECT_EQ(Log().Count("B CALLBACK 5 6"), 1);
}

// ---- handlers that change the tree during a search -------------------------------------------

class CatalogFindChangeTest : public CatalogTest {
protected:
    // root { p, q { q1 }, w }: every element named after its label and held by its catalog
    // alone; w is a recording widget whose name query runs `onName`.
    void SetUp() override {
        CatalogTest::SetUp();
        root = NamedCatalog("root");
        p = Make("p", root, TYPE_ELEM);
        q = Make("q", root, TYPE_CATA);
        q1 = Make("q1", q, TYPE_ELEM);
        w = Make("w", root, REC_TYPE_WIDGET);
        rec::SetHook(w, [this](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
            if (family == FAM_ELEM && selector == ELEM_GET_NAME && onName) {
                auto action = onName;
                onName = nullptr;
                action();
            }
            return false;
        });
    }
    static Handle* Make(const std::string& label, Handle* cat, KZTypeId type) {
        Handle* h = type == REC_TYPE_WIDGET ? rec::MakeWidget(label) : KZCreateObj(type);
        rec::SetLabel(h, label);
        Name(h, label.c_str());
        Attach(h, cat);
        KZRelease(h);
        return h;
    }
    Handle* Find(const char* name) { return H(Cata(root, CATA_FIND, 1, W(name))); }

    Handle* root = nullptr;
    Handle* p = nullptr;
    Handle* q = nullptr;
    Handle* q1 = nullptr;
    Handle* w = nullptr;
    std::function<void()> onName;
};

TEST_F(CatalogFindChangeTest, AChildThatLeavesDuringItsOwnQueryIsPassedOver) {
    onName = [this] { Elem(w, ELEM_ATTACH_TO, 0, 0); };  // destroys w once the search lets go
    Log().Clear();
    EXPECT_EQ(Find("w"), nullptr) << "never a destroyed element";
    EXPECT_EQ(Log().Count("w FINISH"), 1);
    EXPECT_EQ(Find("q1"), q1) << "the tree is intact";
}

TEST_F(CatalogFindChangeTest, EntriesRemovedOrAddedDuringTheSearch) {
    // p, not searched yet, is destroyed: the search goes on with what remains.
    onName = [this] { Elem(p, ELEM_ATTACH_TO, 0, 0); };
    EXPECT_EQ(Find("p"), nullptr);
    EXPECT_EQ(ChildLabels(root), Lines({"q", "w"}));
}

TEST_F(CatalogFindChangeTest, AnElementAddedBeforeThePositionIsSearchedOneAfterItIsNot) {
    onName = [this] {
        Make("first", root, TYPE_ELEM);  // attached last: behind the search, not searched
        Handle* n = KZCreateObj(TYPE_ELEM);
        Name(n, "early");
        Elem(n, ELEM_ATTACH_TO, W(root), CATA_POS_FIRST);  // ahead of the search
        KZRelease(n);
    };
    EXPECT_NE(Find("early"), nullptr);
    onName = [this] { Make("late", root, TYPE_ELEM); };
    EXPECT_EQ(Find("late"), nullptr) << "added after the position: not searched";
    EXPECT_NE(Find("late"), nullptr) << "found by the next search";
}

TEST_F(CatalogFindChangeTest, ANestedCatalogDestroyedWhileItIsSearchedIsSurvived) {
    // q1 is a widget now: its name query takes q (held by root alone) out of the tree.
    Elem(q1, ELEM_ATTACH_TO, 0, 0);
    Handle* probe = Make("probe", q, REC_TYPE_WIDGET);
    Make("q2", q, TYPE_ELEM);
    rec::SetHook(probe, [this](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord, KZWord*) {
        if (family == FAM_ELEM && selector == ELEM_GET_NAME && q) {
            Handle* leaving = q;
            q = nullptr;
            Elem(leaving, ELEM_ATTACH_TO, 0, 0);
        }
        return false;
    });
    Log().Clear();
    EXPECT_EQ(Find("nothing"), nullptr);
    EXPECT_EQ(Log().Count("probe FINISH"), 1) << "destroyed with q once the search left q";
    EXPECT_EQ(ChildLabels(root), Lines({"p", "w"}));
}

// ---- a handler that changes the catalog while it loads ---------------------------------------

#define TEST_TYPE_MEDDLE KZ_FOURCC('m', 'd', 'd', 'l')

// An element that, when it loads, destroys its elder sibling (which only the catalog holds)
// and puts a new element named "new" first in its catalog.
ClassDesc gMeddleDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL MeddleProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && selector == ELEM_LOAD) {
        Handle* parent = nullptr;
        KZInterface(self, FAM_ELEM, ELEM_GET_PARENT, 0, W(&parent));
        Handle* elder = H(KZInterface(parent, FAM_CATA, CATA_GET, 0, 0));
        KZInterface(elder, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
        Handle* n = KZCreateObj(TYPE_ELEM);
        KZInterface(n, FAM_ELEM, ELEM_SET_NAME, W("new"), 0);
        KZInterface(n, FAM_ELEM, ELEM_ATTACH_TO, W(parent), CATA_POS_FIRST);
        KZRelease(n);
    }
    return gMeddleDesc.inheritedProc(self, family, selector, a, b);
}

class CatalogLoadChangeTest : public LayoutTest {};

TEST_F(CatalogLoadChangeTest, AChildsLoadMayRemoveAndInsertSiblings) {
    gMeddleDesc.messageProc = MeddleProc;
    ASSERT_EQ(RegisterCKZClass(TEST_TYPE_MEDDLE, TYPE_ELEM, &gMeddleDesc), 1);
    Handle* root = Catalog("root");
    Handle* reader = ReaderOn("cata{elem{}elem{name{a}}mddl{name{b}}elem{name{c}}}");
    LoadContext context = Context(nullptr);
    EXPECT_EQ(Elem(root, ELEM_LOAD, W(reader), W(&context)), 1);
    Lines names;
    for (int32_t i = 0; i < Count(root); ++i) names.push_back(NameOf(ChildAt(root, i)));
    EXPECT_EQ(names, Lines({"new", "b", "c"})) << "the next child still goes last";
}

// ---- a generated layout of 100k elements ------------------------------------------------------

#define TEST_TYPE_STACK KZ_FOURCC('s', 't', 'k', 'w')

// The deepest and shallowest stack addresses seen in the steps that must not recurse per
// element. An iterative step leaves the callback's frame at the same depth for every element.
struct StackSpan {
    uintptr_t low = UINTPTR_MAX;
    uintptr_t high = 0;
    void Note() {
        volatile char here = 0;
        const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
        low = std::min(low, at);
        high = std::max(high, at);
    }
    uintptr_t Spread() const { return high >= low ? high - low : 0; }
};
StackSpan gLoadSpan;
StackSpan gFinishSpan;
int32_t gLeavesLoaded = 0;
int32_t gLeavesFinished = 0;

ClassDesc gStackDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL StackProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM && selector == ELEM_LOAD) {
        gLoadSpan.Note();
        ++gLeavesLoaded;
    }
    return gStackDesc.inheritedProc(self, family, selector, a, b);
}
KZWord KZ_CALL StackFinish(Handle*) {
    gFinishSpan.Note();
    ++gLeavesFinished;
    return 1;
}

KZWord KZ_CALL NoteVisit(Handle*, KZWord userData) {
    StackSpan* span = reinterpret_cast<StackSpan*>(userData);
    span->Note();
    return 1;
}
KZWord KZ_CALL CountVisit(Handle*, KZWord userData) {
    ++*reinterpret_cast<int32_t*>(userData);
    return 1;
}

class LargeLayoutTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        gStackDesc.messageProc = StackProc;
        gStackDesc.finish = StackFinish;
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_STACK, TYPE_ELEM, &gStackDesc), 1);
        gLoadSpan = StackSpan();
        gFinishSpan = StackSpan();
        gLeavesLoaded = gLeavesFinished = 0;
    }
};

TEST_F(LargeLayoutTest, HundredThousandElementsLoadWalkAndReleaseOnAFlatStack) {
    // The root, 46 catalogs, 46 * 46 below those, and 97,837 leaves dealt out among the
    // second level: 100,000 elements three levels deep, with fan-outs near 46.
    constexpr int kA = 46;
    constexpr int kElements = 100000;
    constexpr int kLeaves = kElements - 1 - kA - kA * kA;
    std::string text = "cata{elem{name{root}}";
    for (int i = 0; i < kA; ++i) {
        text += "cata{elem{name{c" + std::to_string(i) + "}}";
        for (int j = 0; j < kA; ++j) {
            text += "cata{elem{}";
            for (int k = i * kA + j; k < kLeaves; k += kA * kA) {
                text += "stkw{name{e" + std::to_string(k) + "}visi{2}}";
            }
            text += "}";
        }
        text += "}";
    }
    text += "}";
    Handle* reader = ReaderOn(text);
    Handle* root = KZCreateObj(TYPE_CATA);
    LoadContext context = Context(nullptr);
    ASSERT_EQ(Elem(root, ELEM_LOAD, W(reader), W(&context)), 1);
    EXPECT_EQ(gLeavesLoaded, kLeaves);
    // Every leaf is read at the same depth: the load recurses per catalog level only.
    EXPECT_LT(gLoadSpan.Spread(), 1024u);

    for (uint32_t flags : {uint32_t{WALK_FORWARD}, uint32_t{WALK_BACKWARD | WALK_SUBELEMS}}) {
        int32_t visited = 0;
        WalkRequest count = {CountVisit, W(&visited)};
        Cata(root, CATA_WALK, flags, W(&count));
        EXPECT_EQ(visited, kElements) << flags;
        StackSpan span;
        WalkRequest note = {NoteVisit, W(&span)};
        Cata(root, CATA_WALK, flags, W(&note));
        EXPECT_EQ(span.Spread(), 0u) << "every visit from the same frame";
    }
    // e0 is searched last of all; the highest-numbered leaf sits in catalog q of the second
    // level.
    Handle* first = H(Cata(root, CATA_FIND, 1, W("e0")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "e0");
    EXPECT_EQ(Parent(first), ChildAt(ChildAt(root, 0), 0));
    const std::string lastName = "e" + std::to_string(kLeaves - 1);
    Handle* last = H(Cata(root, CATA_FIND, 1, W(lastName.c_str())));
    ASSERT_NE(last, nullptr);
    const int q = (kLeaves - 1) % (kA * kA);
    EXPECT_EQ(Parent(last), ChildAt(ChildAt(root, q / kA), q % kA));
    EXPECT_EQ(Cata(root, CATA_FIND, 1, W("absent")), 0);

    KZRelease(root);
    EXPECT_EQ(gLeavesFinished, kLeaves);
    EXPECT_LT(gFinishSpan.Spread(), 1024u) << "release recurses per catalog level only";
    // The fixture checks that no allocation is left behind.
}

TEST_F(LargeLayoutTest, ADeepChainIsWalkedWithoutRecursion) {
    // Catalogs nested as deep as allowed, built from the top so that each insertion touches
    // one leaf.
    constexpr int kDepth = CATA_MAX_DEPTH + 1;
    std::vector<Handle*> chain;
    chain.push_back(KZCreateObj(TYPE_CATA));
    for (int i = 1; i < kDepth; ++i) {
        Handle* inner = KZCreateObj(TYPE_CATA);
        Attach(inner, chain.back());
        KZRelease(inner);
        chain.push_back(inner);
    }
    for (uint32_t flags : {uint32_t{WALK_FORWARD}, uint32_t{WALK_BACKWARD}}) {
        int32_t visited = 0;
        WalkRequest count = {CountVisit, W(&visited)};
        Cata(chain.front(), CATA_WALK, flags, W(&count));
        EXPECT_EQ(visited, kDepth);
        StackSpan span;
        WalkRequest note = {NoteVisit, W(&span)};
        Cata(chain.front(), CATA_WALK, flags, W(&note));
        EXPECT_EQ(span.Spread(), 0u);
    }
    KZRelease(chain.front());
}

}  // namespace
}  // namespace kztest
