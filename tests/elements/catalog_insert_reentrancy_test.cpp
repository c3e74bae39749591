// An insertion whose own steps run host code that changes the tree: an element that moves
// itself elsewhere while it is being inserted, a container that fills itself when it gets its
// environment, a host container that moves the element while it is asked for its position.
// However the steps interleave, the element ends with the environment of the tree it is in,
// and every drawable below it has been offset by its containers' positions exactly once.
// Under AddressSanitizer, an environment left behind and read after its release fails too.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "elements/catalog.h"
#include "elements/catalog_fixture.h"

namespace kztest {
namespace {

using rec::Log;

void ClearHook(Handle* widget) {
    rec::SetHook(widget, [](Handle*, uint32_t, uint32_t, KZWord, KZWord, KZWord*) { return false; });
}

std::string PosOf(Handle* drawable) {
    const KZPoint p = rec::AttachedPos(drawable);
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

class InsertReentrancyTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        env1 = Env("env1");
        env2 = Env("env2");
        first = PlacedCatalog("first", KZPoint{100, 200}, env1);
        second = PlacedCatalog("second", KZPoint{7, 9}, env2);
    }
    // A root catalog at pos, shown in env.
    Handle* PlacedCatalog(const std::string& label, KZPoint pos, Handle* env) {
        Handle* c = Catalog(label);
        Elem(c, ELEM_PUT_POS, 0, W(&pos));
        if (env) SetEnv(c, env);
        return c;
    }
    // A host widget at pos with one drawable at (1, 2) of its own.
    Handle* WidgetWithDrawable(const std::string& label, KZPoint pos, Handle** drawable,
                               KZTypeId type = REC_TYPE_WIDGET) {
        Handle* w = Widget(label, type);
        Elem(w, ELEM_PUT_POS, 0, W(&pos));
        *drawable = Attached(label + ".drawable", ATT_KIND_DRAWABLE, KZPoint{1, 2});
        rec::AddAttached(w, ATT_KIND_DRAWABLE, *drawable);
        return w;
    }
    Handle* env1 = nullptr;
    Handle* env2 = nullptr;
    Handle* first = nullptr;   // at (100, 200) in env1
    Handle* second = nullptr;  // at (7, 9) in env2
};

// The element's handler moves it to `second` during the step named, passing the message on
// first or after the move. The insertion into `first` stops there: the element is where the
// move put it, with that tree's environment, and its drawable went through the removal
// without losing an offset it never got.
TEST_F(InsertReentrancyTest, AnElementThatMovesItselfDuringItsInsertionEndsWhereItWent) {
    struct Case {
        const char* name;
        uint32_t selector;
        bool passOnFirst;
    };
    const Case cases[] = {
        {"ELEM_SET_PARENT passed on, then a move", ELEM_SET_PARENT, true},
        {"ELEM_SET_ENV passed on, then a move", ELEM_SET_ENV, true},
        {"ELEM_SET_ENV: a move, then passed on", ELEM_SET_ENV, false},
        {"ELEM_INVALIDATE: a move", ELEM_INVALIDATE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* drawable = nullptr;
        Handle* w = WidgetWithDrawable(std::string("w") + std::to_string(c.selector), KZPoint{0, 0},
                                       &drawable);
        static Handle* target;
        static Handle* from;
        target = second;
        from = first;
        const Case* now = &c;
        bool moved = false;
        rec::SetHook(w, [now, &moved](Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                      KZWord b, KZWord* result) {
            if (moved || family != FAM_ELEM || selector != now->selector) return false;
            // Only the steps of the insertion into `from`.
            Handle* parent = nullptr;
            KZInterface(self, FAM_ELEM, ELEM_GET_PARENT, 0, W(&parent));
            if (selector == ELEM_SET_PARENT ? H(b) != from : parent != from) return false;
            moved = true;
            KZMessageProc element = CKZFindInterface(TYPE_ELEM, REC_TYPE_WIDGET);
            if (now->passOnFirst) *result = element(self, family, selector, a, b);
            KZInterface(self, FAM_ELEM, ELEM_ATTACH_TO, W(target), CATA_POS_LAST);
            if (!now->passOnFirst) *result = element(self, family, selector, a, b);
            return true;
        });
        Attach(w, first);
        EXPECT_TRUE(moved);
        EXPECT_EQ(Parent(w), second);
        EXPECT_EQ(EnvOf(w), env2) << "the environment of the tree it is in";
        EXPECT_EQ(Count(first), 0);
        EXPECT_EQ(ChildAt(second, Count(second) - 1), w);
        EXPECT_EQ(PosOf(drawable), "8,11") << "offset by second's position alone";
        ClearHook(w);
        Elem(w, ELEM_ATTACH_TO, 0, 0);
        EXPECT_EQ(PosOf(drawable), "1,2");
        EXPECT_EQ(EnvOf(w), nullptr);
    }
}

// A host container, asked for its position during an insertion on the fast path, moves the
// element (a catalog of the library's own, holding a widget) elsewhere: the insertion takes no
// further step, so the widget's drawable is not offset into the container it has left.
TEST_F(InsertReentrancyTest, AContainerThatMovesTheElementWhileAskedForItsPositionEndsTheSteps) {
    Handle* host = Widget("host", REC_TYPE_CONTAINER);
    Attach(host, first);
    Handle* e = Catalog("e");
    Handle* drawable = nullptr;
    Attach(WidgetWithDrawable("inside", KZPoint{0, 0}, &drawable), e);
    static Handle* target;
    static Handle* moving;
    target = second;
    moving = e;
    bool moved = false;
    rec::SetHook(host, [&moved](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord,
                                KZWord*) {
        if (!moved && family == FAM_ELEM && selector == ELEM_GET_ABS_POS) {
            moved = true;
            KZInterface(moving, FAM_ELEM, ELEM_ATTACH_TO, W(target), CATA_POS_LAST);
        }
        return false;
    });
    Log().Clear();
    Attach(e, host);
    EXPECT_TRUE(moved);
    EXPECT_EQ(Parent(e), second);
    EXPECT_EQ(EnvOf(e), env2);
    EXPECT_EQ(Count(host), 0);
    EXPECT_EQ(PosOf(drawable), "8,11") << "no offset into host after the move";
    ClearHook(host);
}

// A list that fills itself when it gets its environment, inserted under `first` at
// (100, 200): the rows it adds meanwhile are offset by first's position once, on the general
// path (the list is inserted straight into first) and on the fast path (the list sits in a
// catalog of the library's own that is inserted). A list that fills itself and then moves
// elsewhere takes its rows along with the right offset too.
TEST_F(InsertReentrancyTest, ChildrenThatJoinWhileTheirContainerIsInsertedAreOffsetOnce) {
    struct Case {
        const char* name;
        bool underLibraryCatalog;
        bool movesAfterFilling;
        const char* listDrawable;
        const char* rowDrawable;
    };
    // The list stands at (5, 6), its row at (0, 0) inside it, the library catalog at (10, 20);
    // each has a drawable at (1, 2) of its own window coordinates.
    const Case cases[] = {
        {"general path", false, false, "101,202", "106,208"},
        {"fast path", true, false, "111,222", "116,228"},
        {"general path, then moved to second", false, true, "8,11", "13,17"},
        {"fast path, then moved to second", true, true, "8,11", "13,17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle* listDrawable = nullptr;
        Handle* list = WidgetWithDrawable(std::string("list ") + c.name, KZPoint{5, 6}, &listDrawable,
                                          REC_TYPE_CONTAINER);
        Handle* rowDrawable = nullptr;
        Handle* row = WidgetWithDrawable(std::string("row ") + c.name, KZPoint{0, 0}, &rowDrawable);
        static Handle* lazyRow;
        static Handle* target;
        lazyRow = row;
        target = c.movesAfterFilling ? second : nullptr;
        bool filled = false;
        rec::SetHook(list, [&filled](Handle* self, uint32_t family, uint32_t selector, KZWord a,
                                     KZWord b, KZWord* result) {
            if (filled || family != FAM_ELEM || selector != ELEM_SET_ENV) return false;
            if (!b || !*reinterpret_cast<Handle**>(b)) return false;
            filled = true;
            KZMessageProc catalog = CKZFindInterface(TYPE_CATA, REC_TYPE_CONTAINER);
            *result = catalog(self, family, selector, a, b);
            KZInterface(lazyRow, FAM_ELEM, ELEM_ATTACH_TO, W(self), CATA_POS_LAST);
            if (target) KZInterface(self, FAM_ELEM, ELEM_ATTACH_TO, W(target), CATA_POS_LAST);
            return true;
        });
        if (c.underLibraryCatalog) {
            Handle* holder = Catalog(std::string("holder ") + c.name);
            KZPoint at = {10, 20};
            Elem(holder, ELEM_PUT_POS, 0, W(&at));
            Attach(list, holder);  // no environment yet: the list stays empty
            EXPECT_FALSE(filled);
            EXPECT_EQ(PosOf(listDrawable), "11,22");
            Attach(holder, first);
        } else {
            Attach(list, first);
        }
        EXPECT_TRUE(filled);
        EXPECT_EQ(PosOf(listDrawable), c.listDrawable);
        EXPECT_EQ(PosOf(rowDrawable), c.rowDrawable) << "once, like the list's own";
        EXPECT_EQ(EnvOf(row), c.movesAfterFilling ? env2 : env1);
        ClearHook(list);
        // Back out of everything: each drawable returns to where it started.
        Elem(row, ELEM_ATTACH_TO, 0, 0);
        EXPECT_EQ(PosOf(rowDrawable), "1,2");
        Elem(list, ELEM_ATTACH_TO, 0, 0);
        EXPECT_EQ(PosOf(listDrawable), "1,2");
    }
}

// A place record names the epoch it was taken in. An epoch count that came round to that
// number again would trust it for a tree that has changed since: here a catalog carried 250
// levels down would still count as one level deep, and a chain of 250 would be let in below
// it, 501 levels below its root.
TEST_F(InsertReentrancyTest, APlaceRecordOfAnEarlierEpochIsNeverTrustedAgain) {
    auto chain = [&](const std::string& name, int32_t n) {
        std::vector<Handle*> c;
        for (int32_t i = 0; i < n; ++i) {
            c.push_back(Catalog(name + std::to_string(i)));
            if (i > 0) Attach(c[i], c[i - 1]);
        }
        return c;
    };
    std::vector<Handle*> deep = chain("a", 250);
    std::vector<Handle*> carried = chain("b", 2);
    Attach(Element("leaf"), carried[1]);  // records b1's place: one level below b0
    const uint64_t epoch = TreeEpoch();
    Attach(carried[0], deep.back());  // b1 now lies 251 levels down
    ASSERT_EQ(Parent(carried[0]), deep.back());
    // As many further steps as a 32-bit count would have taken to come back to the same number.
    SetTreeEpoch(epoch + (uint64_t{1} << 32));
    std::vector<Handle*> joining = chain("c", 250);
    EXPECT_EQ(Elem(joining[0], ELEM_ATTACH_TO, W(carried[1]), CATA_POS_LAST), 0)
        << "refused: the chain would reach 501 levels";
    EXPECT_EQ(Parent(joining[0]), nullptr);
    EXPECT_EQ(Count(carried[1]), 1);
}

}  // namespace
}  // namespace kztest
