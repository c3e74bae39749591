// Trees as deep as the library allows (CATA_MAX_DEPTH containers above the deepest element):
// every step that passes down the tree level by level runs on a thread with a small stack
// (256 KB, what a worker thread or a small main thread has) and gives back every allocation,
// with the library's catalogs at every level and with a host's catalog class at every level;
// and the insertions that would go deeper are refused, changing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "elements/catalog_fixture.h"
#include "support/stack_thread.h"

namespace kztest {
namespace {

constexpr size_t kSmallStack = 256 * 1024;

// The levels of a chain: which class each catalog of it has. A host's catalog class that
// hands every message to the catalog, as a host class does for what it does not answer
// itself, puts its own frame at every level of every step.
enum class Levels { kLibrary, kHost };

#define TEST_TYPE_FORWARDING KZ_FOURCC('f', 'w', 'd', 'c')

ClassDesc& ForwardingDesc();
KZWord KZ_CALL Forward(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    return ForwardingDesc().inheritedProc(self, family, selector, a, b);
}
ClassDesc& ForwardingDesc() {
    static ClassDesc desc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, Forward, nullptr};
    return desc;
}

class TreeDepthTest : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        ASSERT_EQ(RegisterCKZClass(TEST_TYPE_FORWARDING, TYPE_CATA, &ForwardingDesc()), 1);
        rec::Log().enabled = false;  // thousands of messages; nothing here reads them
    }

    // A chain root, c1 .. c(depth - 1), each inside the one before, and a host widget inside the
    // last: the widget lies depth containers below the root. Every level has a rectangle and
    // design values, so that layout steps change something at every level. The root is owned
    // by the fixture; the rest is held by the chain.
    Handle* Chain(Levels levels, int32_t depth, Handle** leaf = nullptr, Handle** first = nullptr) {
        auto level = [&]() {
            Handle* h = KZCreateObj(levels == Levels::kHost ? TEST_TYPE_FORWARDING : TYPE_CATA);
            Place(h);
            return h;
        };
        Handle* root = Own(level());
        Handle* node = root;
        for (int32_t i = 1; i < depth; ++i) {
            Handle* inner = level();
            EXPECT_EQ(Insert(node, inner, CATA_POS_LAST), 1) << "level " << i;
            KZRelease(inner);
            if (i == 1 && first) *first = inner;
            node = inner;
        }
        Handle* widget = rec::MakeWidget("leaf");
        Place(widget);
        Elem(widget, ELEM_SET_NAME, W("leaf"));
        EXPECT_EQ(Insert(node, widget, CATA_POS_LAST), 1);
        KZRelease(widget);
        if (leaf) *leaf = widget;
        return root;
    }

    static void Place(Handle* h) {
        KZPoint pos = {1, 1};
        KZSize size = {1000, 1000};
        Elem(h, ELEM_SET_DESIGN_POS, 0, W(&pos));
        Elem(h, ELEM_SET_DESIGN_SIZE, 0, W(&size));
        Elem(h, ELEM_PUT_POS, 0, W(&pos));
        Elem(h, ELEM_PUT_SIZE, 0, W(&size));
    }

    // The containers above h.
    static int32_t Depth(Handle* h) {
        int32_t n = 0;
        for (Handle* p = Parent(h); p; p = Parent(p)) ++n;
        return n;
    }
};

// Each step that reaches every level, on the deepest chain, on a small stack.
struct DeepStep {
    const char* name;
    // root: the fixture's; first: the root's child; leaf: the deepest element. The step
    // releases whatever it makes; a step that releases the root says so.
    std::function<void(Handle* root, Handle* first, Handle* leaf)> run;
    bool releasesRoot;
};

std::vector<DeepStep> DeepSteps() {
    auto elem = [](Handle* h, uint32_t s, KZWord a, KZWord b) { return KZInterface(h, FAM_ELEM, s, a, b); };
    return {
        {"release the root", [](Handle* root, Handle*, Handle*) { KZRelease(root); }, true},
        {"CATA_FIND deep",
         [](Handle* root, Handle*, Handle* leaf) {
             EXPECT_EQ(H(KZInterface(root, FAM_CATA, CATA_FIND, 1, W("leaf"))), leaf);
             EXPECT_EQ(KZInterface(root, FAM_CATA, CATA_FIND, 1, W("none")), 0);
         },
         false},
        {"KZCopyObject of the root, then its release",
         [](Handle* root, Handle*, Handle*) {
             Handle* twin = KZCopyObject(root);
             EXPECT_NE(twin, nullptr);
             EXPECT_NE(KZInterface(twin, FAM_CATA, CATA_FIND, 1, W("leaf")), 0) << "copied to the bottom";
             KZRelease(twin);
         },
         false},
        {"ELEM_FIT",
         [elem](Handle* root, Handle*, Handle* leaf) {
             KZSize half = {500, 500};
             EXPECT_EQ(elem(root, ELEM_FIT, 0, W(&half)), 0);
             KZSize size = {0, 0};
             elem(leaf, ELEM_GET_SIZE, 0, W(&size));
             EXPECT_EQ(size.cx, 500) << "laid out down to the bottom";
         },
         false},
        {"ELEM_RESCALE", [elem](Handle*, Handle* first, Handle*) { elem(first, ELEM_RESCALE, 0, 0); }, false},
        {"ELEM_SHOW",
         [elem](Handle* root, Handle*, Handle* leaf) {
             elem(root, ELEM_SHOW, 1, 0);
             EXPECT_EQ(elem(leaf, ELEM_IS_SHOWN, 0, 0), 1);
             elem(root, ELEM_SHOW, 0, 0);
         },
         false},
        {"ELEM_ENABLE",
         [elem](Handle* root, Handle*, Handle* leaf) {
             elem(root, ELEM_ENABLE, 1, 0);
             EXPECT_EQ(elem(leaf, ELEM_IS_ENABLED, 0, 0), 1);
         },
         false},
        {"ELEM_MOVE",
         [elem](Handle* root, Handle*, Handle*) {
             KZPoint to = {7, 9};
             elem(root, ELEM_MOVE, 0, W(&to));
         },
         false},
        {"ELEM_RESIZE",
         [elem](Handle* root, Handle*, Handle*) {
             KZSize to = {1200, 1100};
             elem(root, ELEM_RESIZE, 0, W(&to));
         },
         false},
        {"ELEM_OFFSET_DEEP",
         [elem](Handle* root, Handle*, Handle*) {
             KZPoint by = {3, 4};
             elem(root, ELEM_OFFSET_DEEP, 0, W(&by));
         },
         false},
        {"ELEM_MAKE_RELATIVE", [elem](Handle* root, Handle*, Handle*) { elem(root, ELEM_MAKE_RELATIVE, 0, 0); }, false},
        {"CATA_BIND_CALLBACKS",
         [](Handle* root, Handle*, Handle*) {
             CallbackBinding row = {"leaf", nullptr, 5};
             KZInterface(root, FAM_CATA, CATA_BIND_CALLBACKS, 1, W(&row));
         },
         false},
        {"CATA_DETACH of the root's child, then its release",
         [](Handle* root, Handle* first, Handle*) {
             EXPECT_EQ(KZInterface(root, FAM_CATA, CATA_DETACH, 0, W(first)), 1);
             KZRelease(first);  // the reference the root gave up
         },
         false},
        {"ENV_SET_ROOT, a paint, and the environment's release",
         [elem](Handle* root, Handle*, Handle* leaf) {
             Handle* env = KZCreateObj(TYPE_ENV);
             ASSERT_NE(env, nullptr);
             EXPECT_EQ(KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, W(root)), 1);
             EXPECT_EQ(H(elem(leaf, ELEM_GET_ENV, 0, 0)), env);
             elem(root, ELEM_SHOW, 1, 0);
             KZInterface(env, FAM_BASE, ENV_PAINT_QUIET, 0, 0);
             KZRelease(env);
             EXPECT_EQ(elem(leaf, ELEM_GET_ENV, 0, 0), 0);
         },
         false},
    };
}

TEST_F(TreeDepthTest, EveryStepThroughTheDeepestTreeFitsASmallStack) {
    for (Levels levels : {Levels::kLibrary, Levels::kHost}) {
        for (const DeepStep& step : DeepSteps()) {
            SCOPED_TRACE(std::string(levels == Levels::kHost ? "host levels: " : "library levels: ") + step.name);
            Handle* leaf = nullptr;
            Handle* first = nullptr;
            Handle* root = Chain(levels, CATA_MAX_DEPTH, &leaf, &first);
            ASSERT_EQ(Depth(leaf), CATA_MAX_DEPTH);
            if (step.releasesRoot) Disown(root);
            ASSERT_TRUE(RunOnStack(kSmallStack, [&] { step.run(root, first, leaf); }));
            if (!step.releasesRoot) {
                // The tree is still whole where the step left it, and goes with the root; the
                // fixture checks that every allocation came back.
                Disown(root);
                ASSERT_TRUE(RunOnStack(kSmallStack, [&] { KZRelease(root); }));
            }
        }
    }
}

TEST_F(TreeDepthTest, AJoinThatWouldGoDeeperIsRefusedAndChangesNothing) {
    // Each way a subtree can join a container, one level too deep; the same join one level
    // shallower is taken.
    struct Case {
        const char* name;
        int32_t below;    // depth of the chain the subtree joins (its deepest catalog's level)
        int32_t subtree;  // levels of the joining subtree (0: a single element)
        std::function<KZWord(Handle* container, Handle* e)> join;
    };
    const std::vector<Case> cases = {
        {"CATA_INSERT of an element below the deepest catalog", CATA_MAX_DEPTH - 1, 0,
         [](Handle* c, Handle* e) { return KZInterface(c, FAM_CATA, CATA_INSERT, W(e), CATA_POS_LAST); }},
        {"CATA_INSERT of a chain into a new root", 0, CATA_MAX_DEPTH - 1,
         [](Handle* c, Handle* e) { return KZInterface(c, FAM_CATA, CATA_INSERT, W(e), CATA_POS_FIRST); }},
        {"ELEM_ATTACH_TO of a chain halfway down", CATA_MAX_DEPTH / 2, CATA_MAX_DEPTH - CATA_MAX_DEPTH / 2 - 1,
         [](Handle* c, Handle* e) {
             KZInterface(e, FAM_ELEM, ELEM_ATTACH_TO, W(c), CATA_POS_LAST);
             return static_cast<KZWord>(Parent(e) == c);
         }},
        {"ELEM_MOVE_TO of an element below the deepest catalog", CATA_MAX_DEPTH - 1, 0,
         [](Handle* c, Handle* e) {
             KZInterface(e, FAM_ELEM, ELEM_MOVE_TO, W(c), CATA_POS_LAST);
             return static_cast<KZWord>(Parent(e) == c);
         }},
    };
    for (const Case& c : cases) {
        for (int32_t spare : {1, 0}) {  // 1: the join fits exactly; 0: one level too deep
            SCOPED_TRACE(std::string(c.name) + (spare ? ", fitting" : ", too deep"));
            // The container lies c.below - spare + 1 levels down (spare 1: c.below).
            Handle* root = Catalog("root");
            Handle* container = root;
            for (int32_t i = 0; i < c.below + 1 - spare; ++i) {
                Handle* inner = KZCreateObj(TYPE_CATA);
                Insert(container, inner, CATA_POS_LAST);
                KZRelease(inner);
                container = inner;
            }
            // The joining subtree: c.subtree levels of catalogs and a widget at the bottom.
            Handle* e = c.subtree == 0 ? Widget("e") : Catalog("e");
            Handle* bottom = e;
            for (int32_t i = 1; i < c.subtree; ++i) {
                Handle* inner = KZCreateObj(TYPE_CATA);
                Insert(bottom, inner, CATA_POS_LAST);
                KZRelease(inner);
                bottom = inner;
            }
            if (c.subtree > 0) Insert(bottom, Widget("w"), CATA_POS_LAST);
            const int32_t count = Count(container);
            const int32_t refs = KZRetainCount(e);
            const int32_t containerRefs = KZRetainCount(container);
            const KZWord joined = c.join(container, e);
            if (spare) {
                EXPECT_EQ(joined, 1);
                EXPECT_EQ(Parent(e), container);
                EXPECT_EQ(Count(container), count + 1);
                KZRetain(e);  // through the removal, whichever reference the container held
                KZInterface(container, FAM_CATA, CATA_REMOVE, 0, W(e));
                if (KZRetainCount(e) > refs) KZRelease(e);
            } else {
                EXPECT_EQ(joined, 0);
                EXPECT_EQ(Parent(e), nullptr);
                EXPECT_EQ(Count(container), count);
                EXPECT_EQ(KZRetainCount(e), refs);
                EXPECT_EQ(KZRetainCount(container), containerRefs);
            }
            // Either way the subtree still joins its own tree's root again, where it fits.
            Handle* home = Catalog("home");
            EXPECT_EQ(Insert(home, e, CATA_POS_LAST), 1);
            EXPECT_EQ(Cata(home, CATA_REMOVE, 0, W(e)), 1);
        }
    }
}

TEST_F(TreeDepthTest, AMoveThatWouldGoTooDeepLeavesTheElementInItsOldContainer) {
    // The move is refused before the element leaves its container: an element that only its
    // old container holds is neither lost nor destroyed.
    for (uint32_t selector : {ELEM_ATTACH_TO, ELEM_MOVE_TO}) {
        SCOPED_TRACE(selector);
        Handle* root = Catalog("root");
        Handle* deepest = root;
        for (int32_t i = 0; i < CATA_MAX_DEPTH; ++i) {
            Handle* inner = KZCreateObj(TYPE_CATA);
            Insert(deepest, inner, CATA_POS_LAST);
            KZRelease(inner);
            deepest = inner;
        }
        Handle* home = Catalog("home");
        Handle* e = KZCreateObj(TYPE_CATA);
        Insert(home, e, CATA_POS_LAST);
        Insert(e, Widget("w"), CATA_POS_LAST);
        KZRelease(e);  // home holds the only reference
        EXPECT_EQ(KZInterface(e, FAM_ELEM, selector, W(deepest), CATA_POS_LAST), 0);
        EXPECT_EQ(Parent(e), home);
        EXPECT_EQ(Count(home), 1);
        EXPECT_EQ(KZRetainCount(e), 1);
        EXPECT_EQ(Count(e), 1);
        EXPECT_EQ(Count(deepest), 0);
        // Where its subtree fits (e and its child two levels further down), it moves.
        Handle* shallower = Parent(Parent(deepest));
        EXPECT_EQ(KZInterface(e, FAM_ELEM, selector, W(shallower), CATA_POS_LAST), 1);
        EXPECT_EQ(Parent(e), shallower);
        EXPECT_EQ(Count(home), 0);
    }
}

}  // namespace
}  // namespace kztest
