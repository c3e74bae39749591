// Geometry in trees of catalogs: moving a catalog moves every drawable below it, cached
// absolute positions stay behind, hit tests clip through catalog ancestors, and trees of the
// built-in classes come out exactly as the same trees of host-derived classes do.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/geometry_fixture.h"

namespace {

using ::testing::ElementsAre;
using geo::Data;

// R (a recording catalog, 800 x 600, in environment E) holds the recording catalog A at
// (100, 50) sized 300 x 200 and the widget B; A holds the widget A1 and the plain catalog A2 at
// (200, 100) sized 80 x 80, which holds the plain element A21 at (5, 5) sized 100 x 100, partly
// outside A2.
class CatalogTree : public geo::GeometryTest {
protected:
    void SetUp() override {
        geo::GeometryTest::SetUp();
        Handle* env = Env("E");  // made first, released last: the tree only borrows it
        root = Place(Widget("R", REC_TYPE_CONTAINER), nullptr, 0, 0, 800, 600);
        Elem(root, ELEM_SET_ENV, 0, W(&env));
        a = Place(Widget("A", REC_TYPE_CONTAINER), root, 100, 50, 300, 200);
        Object("AO", a, 0, KZPoint{100, 50});
        a1 = Place(Widget("A1"), a, 10, 10, 50, 20);
        Object("A1O", a1, 0);
        a2 = Place(Catalog("A2"), a, 200, 100, 80, 80);
        a21 = Place(Element("A21"), a2, 5, 5, 100, 100);
        b = Place(Widget("B"), root, 500, 300, 100, 100);
        rec::Log().Clear();
    }
    // Sets the rectangle and design values, then attaches h at the end of parent.
    Handle* Place(Handle* h, Handle* parent, int32_t x, int32_t y, int32_t w, int32_t hh) {
        SetRect(h, x, y, w, hh);
        SetDesign(h, x, y, w, hh);
        if (parent) Attach(h, parent);
        return h;
    }
    Handle *root = nullptr, *a = nullptr, *a1 = nullptr, *a2 = nullptr, *a21 = nullptr, *b = nullptr;
};

TEST_F(CatalogTree, MovingACatalogMovesEveryDrawableBelowItWhileChildrenKeepTheirPlaces) {
    const KZPoint to{110, 55};
    EXPECT_EQ(Elem(a, ELEM_MOVE, 0, W(&to)), 1);
    EXPECT_THAT(rec::Log().Lines({"ATT_OFFSET"}), ElementsAre("AO ATT_OFFSET 10,5", "A1O ATT_OFFSET 10,5"));
    EXPECT_EQ(rec::Log().Count("A1 ELEM_OFFSET 10,5"), 1);
    EXPECT_THAT(rec::Log().Lines({"ENV_INVALIDATE"}),
                ElementsAre("E ENV_INVALIDATE 100,50,400,250", "E ENV_INVALIDATE 110,55,410,255"));
    EXPECT_EQ(Pos(a1), "10,10");
    EXPECT_EQ(Pos(a2), "200,100");
    EXPECT_EQ(Pos(a21), "5,5");
    KZPoint abs{};
    Elem(a21, ELEM_GET_ABS_POS, 0, W(&abs));
    EXPECT_EQ(At(abs), "315,160");
}

TEST_F(CatalogTree, CachedPositionsInsideAMovedCatalogStayBehind) {
    const KZSize window{1600, 1200};
    EXPECT_EQ(Elem(root, ELEM_FIT, 0, W(&window)), 0);
    EXPECT_EQ(Cached(a21), "610,310");
    EXPECT_EQ(Pos(a21), "10,10");
    EXPECT_EQ(Size(a2), "160,160");
    const KZPoint to{0, 0};
    Elem(a, ELEM_MOVE, 0, W(&to));
    KZPoint cached{};
    EXPECT_EQ(Elem(a21, ELEM_GET_DESIGN_ABS_POS, 0, W(&cached)), 1);
    EXPECT_EQ(At(cached), "610,310");
    EXPECT_EQ(Cached(a), "0,0");
}

TEST_F(CatalogTree, HitTestsClipThroughPlainAndDerivedCatalogs) {
    // A21 spans (305, 155)-(405, 255); A2 shows only (300, 150)-(380, 230) of it.
    struct Case {
        int32_t x, y;
        bool hit;
    } cases[] = {{305, 155, true}, {379, 229, true}, {380, 200, false}, {330, 230, false},
                 {304, 160, false}, {600, 400, false}};
    for (const Case& c : cases) {
        const KZPoint p{c.x, c.y};
        EXPECT_EQ(Elem(a21, ELEM_HIT_TEST, 0, W(&p)) != 0, c.hit) << c.x << "," << c.y;
    }
    const KZPoint inA{150, 100};
    EXPECT_EQ(Elem(a, ELEM_HIT_TEST, 0, W(&inA)), 0) << "a catalog is never hit";
}

TEST_F(CatalogTree, ResizingTheRootPassesTheChangeThroughCatalogs) {
    SetBind(a, 1, 1, 1, 1);
    SetBind(a2, 0, 0, 1, 1);
    SetBind(a21, 1, 1, 1, 1);
    const KZSize bigger{840, 620};
    EXPECT_EQ(Elem(root, ELEM_RESIZE, 0, W(&bigger)), 1);
    EXPECT_EQ(Size(a), "340,220");
    EXPECT_EQ(Pos(a2), "240,120");
    EXPECT_EQ(Size(a2), "80,80") << "a2 moved; its child is not resized";
    EXPECT_EQ(Size(a21), "100,100");
}

// Hit tests through a chain of plain catalogs: every level cuts by its own rectangle at its
// own absolute position.
using PlainChain = geo::GeometryTest;

TEST_F(PlainChain, AHitIsCutByEveryCatalogAtItsOwnPlace) {
    Handle* r = Catalog("R");
    Handle* k = Catalog("K");
    Handle* e = Element("E");
    SetRect(r, 10, 0, 100, 100);   // (10, 0)-(110, 100)
    SetRect(k, 50, 50, 100, 100);  // (60, 50)-(160, 150)
    SetRect(e, 40, 40, 30, 30);    // (100, 90)-(130, 120)
    Attach(k, r);
    Attach(e, k);
    const struct {
        int32_t x, y;
        bool hit;
    } cases[] = {{100, 90, true}, {109, 99, true}, {110, 95, false}, {105, 100, false},
                 {99, 95, false}, {120, 110, false}};
    for (const auto& c : cases) {
        const KZPoint p{c.x, c.y};
        EXPECT_EQ(Elem(e, ELEM_HIT_TEST, 0, W(&p)) != 0, c.hit) << c.x << "," << c.y;
    }
}

// A child laid out inside a plain catalog takes its next sibling out of it: the catalog's loop
// keeps the count it asked first and fetches each index as the list stands then, exactly as
// a recording catalog asked through messages does.
class ChangedWhileFitting : public geo::GeometryTest {
protected:
    std::vector<std::string> Run(bool plainCatalog) {
        Handle* p = plainCatalog ? Catalog("P") : Widget("P", REC_TYPE_CONTAINER);
        SetRect(p, 0, 0, 100, 100);
        SetDesign(p, 0, 0, 100, 100);
        Handle* first = Widget("W1");
        Handle* second = Element("E2");
        Handle* third = Element("E3");
        for (Handle* h : {first, second, third}) {
            SetRect(h, 10, 10, 20, 20);
            SetDesign(h, 10, 10, 20, 20);
            Attach(h, p);
        }
        rec::SetHook(first, [p, second](Handle*, uint32_t family, uint32_t selector, KZWord, KZWord,
                                        KZWord*) {
            if (family == FAM_ELEM && selector == ELEM_APPLY_SCALE) {
                KZInterface(p, FAM_CATA, CATA_REMOVE, 0, reinterpret_cast<KZWord>(second));
            }
            return false;
        });
        const KZSize twice{200, 200};
        Elem(p, ELEM_FIT, 0, W(&twice));
        return {Size(first), Size(second), Size(third)};
    }
};

TEST_F(ChangedWhileFitting, APlainCatalogFetchesEachChildAsTheListStandsThen) {
    const std::vector<std::string> expected = {"40,40", "20,20", "40,40"};
    EXPECT_EQ(Run(false), expected);
    EXPECT_EQ(Run(true), expected);
}

// ---- the built-in classes against host-derived ones ----------------------------------------

// The same random tree made of plain catalogs and elements, of recording catalogs and widgets
// (which answer every geometry getter through messages), and of host classes registered under
// the catalog and the element without procedures of their own (they run the built-in
// procedures under descriptors of their own), must come out identical.
enum class Kinds { kPlain, kRecording, kNoProcedure };

const KZTypeId kBareCatalog = KZ_FOURCC('b', 'c', 'a', 't');
const KZTypeId kBareElement = KZ_FOURCC('b', 'e', 'l', 'm');
ClassDesc gBareCatalog, gBareElement;

class BuiltInAgreement : public geo::GeometryTest {
protected:
    void SetUp() override {
        geo::GeometryTest::SetUp();
        gBareCatalog = ClassDesc{};
        gBareElement = ClassDesc{};
        ASSERT_TRUE(RegisterCKZClass(kBareCatalog, TYPE_CATA, &gBareCatalog));
        ASSERT_TRUE(RegisterCKZClass(kBareElement, TYPE_ELEM, &gBareElement));
    }
    struct Tree {
        std::vector<Handle*> nodes;
    };
    Handle* Node(Kinds kinds, bool container) {
        switch (kinds) {
            case Kinds::kPlain:
                return container ? Catalog("c") : Element("e");
            case Kinds::kRecording:
                return container ? Widget("c", REC_TYPE_CONTAINER) : Widget("e");
            case Kinds::kNoProcedure:
                break;
        }
        return Own(KZCreateObj(container ? kBareCatalog : kBareElement));
    }
    Tree Make(Kinds kinds, uint32_t seed) {
        Tree tree;
        uint32_t s = seed;
        auto next = [&s](uint32_t n) {
            s = s * 1664525u + 1013904223u;
            return static_cast<int32_t>((s >> 8) % n);
        };
        const int count = 60;
        for (int i = 0; i < count; ++i) {
            const bool container = i < 20;
            Handle* h = Node(kinds, container);
            const int32_t w = 20 + next(300), hh = 20 + next(300);
            SetRect(h, next(400) - 50, next(300) - 50, w, hh);
            SetDesign(h, Data(h)->pos.x, Data(h)->pos.y, w, hh);
            SetBind(h, next(2), next(2), next(2), next(2));
            Data(h)->maxr = next(3) * 60;
            Data(h)->halg = next(3);
            if (i > 0) Attach(h, tree.nodes[static_cast<size_t>(next(i < 20 ? i : 20))]);
            tree.nodes.push_back(h);
        }
        Data(tree.nodes[0])->pos = KZPoint{0, 0};
        return tree;
    }
    static std::vector<std::string> Geometry(const Tree& t) {
        std::vector<std::string> out;
        for (Handle* h : t.nodes) {
            KZPoint abs{};
            Elem(h, ELEM_GET_ABS_POS, 0, W(&abs));
            out.push_back(Pos(h) + " " + Size(h) + " " + Cached(h) + " " + At(abs));
        }
        return out;
    }
    static std::vector<int> Hits(const Tree& t) {
        std::vector<int> out;
        for (Handle* h : t.nodes) {
            for (int32_t x = -40; x < 900; x += 37) {
                for (int32_t y = -40; y < 700; y += 41) {
                    const KZPoint p{x, y};
                    out.push_back(static_cast<int>(Elem(h, ELEM_HIT_TEST, 0, W(&p))));
                }
            }
        }
        return out;
    }
};

TEST_F(BuiltInAgreement, FitsMovesResizesRescalesAndHitTestsComeOutTheSame) {
    rec::Log().enabled = false;
    for (Kinds kinds : {Kinds::kRecording, Kinds::kNoProcedure}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "kinds " << static_cast<int>(kinds) << " seed " << seed);
            const Tree plain = Make(Kinds::kPlain, seed), derived = Make(kinds, seed);
            ASSERT_EQ(Geometry(plain), Geometry(derived));
            const KZSize sizes[] = {{400, 300}, {1000, 200}, {123, 457}};
            for (const KZSize& s : sizes) {
                Elem(plain.nodes[0], ELEM_FIT, 0, W(&s));
                Elem(derived.nodes[0], ELEM_FIT, 0, W(&s));
                EXPECT_EQ(Geometry(plain), Geometry(derived));
                const KZPoint to{17, 9};
                Elem(plain.nodes[3], ELEM_MOVE, 0, W(&to));
                Elem(derived.nodes[3], ELEM_MOVE, 0, W(&to));
                const KZSize grown{s.cx + 31, s.cy - 7};
                Elem(plain.nodes[0], ELEM_RESIZE, 0, W(&grown));
                Elem(derived.nodes[0], ELEM_RESIZE, 0, W(&grown));
                Elem(plain.nodes[40], ELEM_RESCALE);
                Elem(derived.nodes[40], ELEM_RESCALE);
                EXPECT_EQ(Geometry(plain), Geometry(derived));
                double sp[2] = {0, 0}, sd[2] = {1, 1};
                Elem(plain.nodes[55], ELEM_GET_ROOT_SCALE, 0, W(sp));
                Elem(derived.nodes[55], ELEM_GET_ROOT_SCALE, 0, W(sd));
                EXPECT_EQ(sp[0], sd[0]);
                EXPECT_EQ(sp[1], sd[1]);
            }
            EXPECT_EQ(Hits(plain), Hits(derived));
        }
    }
}

// A built-in descriptor whose procedure a host replaced (to watch or to answer for every
// catalog) is no longer the built-in class: its objects are asked through the new procedure.
KZMessageProc gOriginalCatalogProc = nullptr;
int gPositionsAsked = 0;
KZWord KZ_CALL ShiftedCatalogProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    const KZWord result = gOriginalCatalogProc(self, family, selector, a, b);
    if (family == FAM_ELEM && selector == ELEM_GET_POS && b) {
        ++gPositionsAsked;
        reinterpret_cast<KZPoint*>(b)->x += 1000;
    }
    return result;
}

TEST_F(BuiltInAgreement, ACatalogWhoseProcedureWasReplacedIsAsked) {
    Handle* k = Catalog("K");
    Handle* c = Element("C");
    SetRect(k, 10, 20, 100, 100);
    SetRect(c, 1, 2, 5, 5);
    Attach(c, k);
    ClassDesc* desc = CatalogClassDesc();
    gOriginalCatalogProc = desc->messageProc;
    gPositionsAsked = 0;
    desc->messageProc = ShiftedCatalogProc;
    KZPoint abs{};
    Elem(c, ELEM_GET_ABS_POS, 0, W(&abs));
    const KZPoint onC{12, 24};  // on C as the block places it; the procedure puts C at x 1011
    const KZWord hit = Elem(c, ELEM_HIT_TEST, 0, W(&onC));
    desc->messageProc = gOriginalCatalogProc;
    EXPECT_EQ(At(abs), "1011,22");
    EXPECT_EQ(hit, 0);
    EXPECT_GE(gPositionsAsked, 2);
    Elem(c, ELEM_GET_ABS_POS, 0, W(&abs));
    EXPECT_EQ(At(abs), "11,22") << "restored: read directly again";
    EXPECT_NE(Elem(c, ELEM_HIT_TEST, 0, W(&onC)), 0);
}

}  // namespace
