// The tree walk (CATA_WALK) in its orders, with and without sub-elements, ended by a
// callback or changed under it; and callback binding by name (CATA_BIND_CALLBACKS).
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

// ---- the walk --------------------------------------------------------------------------------

class CatalogWalkTest : public CatalogTest {
protected:
    // R { A { A1, A2 }, B (sub-elements S0, S1) }
    void SetUp() override {
        // The shape covers each way a walk can move: down into a nested catalog, on to a sibling,
        // and into sub-elements that hang from a widget and are not children of any catalog.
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

// Forward, a catalog comes before its children and a widget before its sub-elements. Backward is
// the exact mirror: siblings run last to first and an owner follows what it holds, so S1, S0 and B
// come first and R ends the walk.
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
        // Starts at -1 so that the 0 checked below must come from the walk and cannot be a
        // leftover.
        KZWord result = -1;
        EXPECT_EQ(Walk(r, c.flags, 0, &result), c.expected);
        EXPECT_EQ(result, 0);
    }
}

// stopAt counts visits from 1, and the visit that answers zero is still listed. Forward with
// stopAt 3 gives R, A, A1: neither the sibling A2 nor B, one level up, follows. Backward with
// stopAt 4 ends on A, so the pending visit of R is dropped too.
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
    // Orders 2 to 7 select no walk at all, unlike the stray bits 0x10 and 0x80000000 in the order
    // test, which leave a forward walk as it is.
    for (uint32_t order = 2; order <= 7; ++order) {
        KZWord result = -1;
        EXPECT_TRUE(Walk(r, order | WALK_SUBELEMS, 0, &result).empty()) << order;
        EXPECT_EQ(result, 0);
    }
    // Two ways to lack a callback: no request at all, then a request whose function pointer is
    // null.
    EXPECT_EQ(Cata(r, CATA_WALK, WALK_FORWARD, 0), 0);
    WalkRequest none = {nullptr, 0};
    EXPECT_EQ(Cata(r, CATA_WALK, WALK_FORWARD, W(&none)), 0);
}

// The slots are W0, null, W2. Forward reads slot 0 and ends at slot 1, so W2 is not reached;
// backward reads slot 2, passes over slot 1 and goes on to slot 0. With a gap in the slots the two
// orders are therefore no longer mirrors of each other.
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

// B has two sub-elements, yet a walk sent to it directly lists nothing, not even B. They are
// reached only through a walk that starts at a catalog above.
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
        // After this the enclosing catalog holds the only reference, which keeps the handle in
        // node valid for the next round.
        KZRelease(inner);
        node = inner;
    }
    Attach(Element("leaf"), node);
    Lines forward = Walk(top, WALK_FORWARD);
    Lines backward = Walk(top, WALK_BACKWARD);
    // kDepth catalogs, c0 to c(kDepth - 1), plus the one leaf.
    ASSERT_EQ(forward.size(), static_cast<size_t>(kDepth + 1));
    EXPECT_EQ(forward.front(), "c0");
    EXPECT_EQ(forward.back(), "leaf");
    // Without sub-elements, backward must be forward read from its end, so reversing it checks
    // every position without spelling out the labels.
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
    // The callback is a plain function pointer and its lambda cannot capture, so y and the list
    // travel as the address of ctx in the user word. ctx must outlive the walk.
    struct Ctx {
        Handle* y;
        Lines seen;
    } ctx = {y, {}};
    WalkRequest request = {[](Handle* e, KZWord u) -> KZWord {
                               Ctx* c = reinterpret_cast<Ctx*>(u);
                               c->seen.push_back(Label(e));
                               // A zero target takes y out of cat while x, at index 1 below cat's
                               // first slot's predecessor, is visited.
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
// The tests compare these functions by address and never call them. Different return values keep a
// linker that merges identical functions from giving them one address.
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
        // The string is only the recording label. The element's name stays empty, which is what
        // the empty-name row matches.
        unnamed = Widget("unnamed");
        Attach(unnamed, panel);
        host = NamedWidget("host");
        sub = NamedWidget("sub");
        rec::AddSubElement(host, sub);
        Attach(host, root);
    }
    // Reads the function and its user word together, so one comparison checks both. Both start out
    // cleared, so an element that fills in nothing reads as unbound.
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
    // Each list holds indexes into sorted: {1, 3, 0, 2} passes the rows as ok, sub, cancel, root.
    std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        // Clears what the previous order bound; otherwise a round that bound nothing would pass on
        // the old callbacks.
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
        // panel has a name, but no row carries it.
        EXPECT_EQ(CallbackOf(panel).first, nullptr);
        EXPECT_EQ(CallbackOf(unnamed).first, nullptr);
        // The caller's rows are neither moved nor changed.
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, sorted[order[i]].name);
    }
}

// An empty row name is matched like any other and is no wildcard: ok, which has a name, stays
// unbound.
TEST_F(CatalogBindTest, EmptyNameRowBindsUnnamedElements) {
    const CallbackBinding rows[] = {{"", BoundA, 7}};
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 1, W(rows)), 0);
    EXPECT_EQ(CallbackOf(unnamed), std::make_pair(ElementCallback(BoundA), KZWord{7}));
    EXPECT_EQ(CallbackOf(ok).first, nullptr);
}

TEST_F(CatalogBindTest, NonPositiveCountBindsNothing) {
    const CallbackBinding rows[] = {{"ok", BoundA, 10}};
    for (KZWord count : {KZWord{0}, KZWord{-1}, KZWord{-100}}) {
        // The answer is 0 after a successful binding as well, so only the element's callback shows
        // whether anything was bound.
        EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, count, W(rows)), 0);
        EXPECT_EQ(CallbackOf(ok).first, nullptr) << count;
    }
    // Here the count is valid and the table is missing.
    EXPECT_EQ(Cata(root, CATA_BIND_CALLBACKS, 1, 0), 0);
}

TEST_F(CatalogBindTest, NamesCompareAsUnsignedBytesShorterFirst) {
    // "ok" sorts before "ok2", and "\xe9" (above 0x7f) after every ASCII name.
    Handle* ok2 = NamedWidget("ok2");
    Attach(ok2, root);
    // The t is not a hex digit, so it ends the first escape: the name is three bytes, 0xe9, 't',
    // 0xe9. Read as signed, 0xe9 would be -23 and sort before "a".
    Handle* accent = NamedWidget("\xe9t\xe9");
    Attach(accent, root);
    // The rows are out of order on purpose, and "a" matches no element; the other three must still
    // bind. The user words 1, 2 and 3 tell which row reached which element, so "ok" and "ok2"
    // cannot be confused unnoticed.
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
    // Failures are switched off before the check, so that later allocations work normally again.
    PlatFailAllocations(0, 0);
    EXPECT_EQ(CallbackOf(ok).first, nullptr);
}

}  // namespace
}  // namespace kztest
