// A catalog's copy (new children in order under the copy, its drawables moved, allocation
// failure) and its destruction (children released last first, a child held elsewhere).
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

// ---- copying ---------------------------------------------------------------------------------

TEST_F(CatalogTest, CopyGivesNewChildrenInOrderUnderTheCopy) {
    Handle* parent = Catalog("parent");
    Handle* src = NamedCatalog("src");
    // The source gets a parent of its own so that the null parent expected of the copy shows the
    // link was not carried over.
    Attach(src, parent);
    Handle* inner = NamedCatalog("inner");
    Attach(inner, src);
    Handle* deep = Element("deep");
    Name(deep, "deep");
    Attach(deep, inner);
    // These follow the nested catalog, so the source lists "inner", "one", "two" at 0, 1 and 2,
    // the order the copy must repeat.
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
    // Child 2 of the copy was just attached to null, which takes it out of the copy's list; the
    // source must still count 3.
    EXPECT_EQ(Count(copy), 2);
    EXPECT_EQ(Count(src), 3);
}

// The expected offset is the source's own position minus its absolute one: 5 - 35 = -30 and 7 - 47
// = -40.
TEST_F(CatalogTest, CopyMovesItsOwnDrawablesByMinusTheSourceParentsPosition) {
    // The source stands at (5, 7) inside a parent at (30, 40): absolute (35, 47).
    Handle* src = Widget("src", REC_TYPE_CONTAINER);
    // The hook answers both position queries with fixed values, so no real parent is needed.
    // Returning false leaves every other message, and a query without an output address, to the
    // usual handling.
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
        // Cutting off the label and the space after it leaves the selector and its arguments, so
        // the comparison does not depend on how the copy is labelled.
        if (e.what == "ELEM_OFFSET_ATTACHED") offsets.push_back(e.text.substr(e.who.size() + 1));
    }
    EXPECT_EQ(offsets, Lines({"ELEM_OFFSET_ATTACHED -30,-40"})) << "sent to the copy only";
}

TEST_F(CatalogTest, CopyUnderAllocationFailureLeavesTheSourceIntact) {
    Handle* src = Catalog("src");
    for (const char* n : {"a", "b", "c"}) Attach(Element(n), src);
    // Each pass moves the failure one allocation further, so the copy is interrupted at a
    // different point each time.
    for (int nth = 1; nth <= 12; ++nth) {
        SCOPED_TRACE(nth);
        PlatFailAllocations(nth, 0);
        Handle* copy = KZCopyObject(src);
        // Injection is switched off before the checks, so they and the release below run with
        // allocations working again.
        PlatFailAllocations(0, 0);
        EXPECT_EQ(ChildLabels(src), Lines({"a", "b", "c"}));
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Parent(ChildAt(src, i)), src);
        // Both outcomes are accepted: no copy, or one that may have fewer children, each of which
        // must name the copy as its parent. The copy is not handed to Own, so it is released here
        // in every pass.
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
    // The environment is set before the children are attached, so there is one to lose when the
    // catalog goes.
    SetEnv(cat, env);
    for (const char* n : {"w1", "w2", "w3"}) {
        Handle* w = rec::MakeWidget(n);
        Attach(w, cat);
        // Dropping the creating reference leaves the catalog as the only holder, so releasing the
        // catalog also finishes the child.
        KZRelease(w);
    }
    // Attaching sends environment messages too; clearing the log keeps only those of the
    // destruction.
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
    // Unlike the children in the test above, this widget's first reference is not released here,
    // so the catalog's is a second one. After the catalog goes, the count is back to 1 and the
    // parent link must be null, not left pointing at a destroyed object.
    Handle* kept = Widget("kept");
    Attach(kept, cat);
    KZRelease(cat);
    EXPECT_EQ(Parent(kept), nullptr);
    EXPECT_EQ(KZRetainCount(kept), 1);
    EXPECT_EQ(Log().Count("kept FINISH"), 0);
}

}  // namespace
}  // namespace kztest
