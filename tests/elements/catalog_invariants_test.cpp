// The catalog's list under hosts and exhausted memory: an element placed already, a removal
// whose shrink cannot allocate, a child that moves itself while being removed, refused
// copies, the teardown of a finished host subclass, a dying catalog.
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
