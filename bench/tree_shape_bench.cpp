// Costs that depend on a tree's shape rather than its size, each per element:
// - a chain as deep as allowed, built from the top with ELEM_ATTACH_TO and released, against a
//   flat catalog of the same number of elements (and the chain built from the bottom, each
//   level's subtree joining a new container);
// - releasing a bushy tree of depth 10 with 1k and with 100k elements;
// - emptying a flat catalog of 1k, 10k and 100k children one by one;
// - loading a layout whose leaves are bare elements or a host's widget class, flat (one
//   catalog holds every leaf) and nested (groups of ten), at 1k, 10k and 100k leaves.
// Items per second are elements per second: equal figures across a row mean a cost linear
// in the number of elements.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "layout_load.h"

#ifndef CATA_MAX_DEPTH
#define CATA_MAX_DEPTH 256  // trees of the same depth where the library sets no bound
#endif

namespace {

using kzbench::W;

struct Library {
    Library() { KZInit(); }
    ~Library() { KZUninit(); }
};

void Attach(Handle* child, Handle* container) {
    KZInterface(child, FAM_ELEM, ELEM_ATTACH_TO, W(container), CATA_POS_LAST);
}

// ---- deep and flat ------------------------------------------------------------------------

constexpr int kChain = CATA_MAX_DEPTH + 1;  // the root and CATA_MAX_DEPTH levels below it

enum class Shape { kChainFromTheTop, kChainFromTheBottom, kFlat };

// kChain elements built in the shape with ELEM_ATTACH_TO, each new one released at once (its
// container holds it), and the tree released; answers nothing, times everything.
void BuildAndRelease(benchmark::State& state, Shape shape) {
    Library lib;
    for (auto _ : state) {
        Handle* top = KZCreateObj(TYPE_CATA);  // the root; from the bottom: the deepest so far
        Handle* node = top;
        for (int i = 1; i < kChain; ++i) {
            Handle* next = KZCreateObj(TYPE_CATA);
            if (shape == Shape::kChainFromTheBottom) {
                Attach(top, next);  // the tree so far joins a new root
                KZRelease(top);
                top = next;
                continue;
            }
            Attach(next, node);
            KZRelease(next);
            if (shape == Shape::kChainFromTheTop) node = next;
        }
        KZRelease(top);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}

void BM_ChainFromTheTop(benchmark::State& state) {
    BuildAndRelease(state, Shape::kChainFromTheTop);
}
void BM_ChainFromTheBottom(benchmark::State& state) {
    BuildAndRelease(state, Shape::kChainFromTheBottom);
}
void BM_FlatOfTheSameSize(benchmark::State& state) { BuildAndRelease(state, Shape::kFlat); }
BENCHMARK(BM_ChainFromTheTop);
BENCHMARK(BM_ChainFromTheBottom);
BENCHMARK(BM_FlatOfTheSameSize);

// ---- a bushy tree released ----------------------------------------------------------------

// n elements, ten levels below the root: every catalog of the upper levels holds about the
// tenth root of n catalogs, the last level plain elements; filled level by level.
Handle* Bushy(int n) {
    const int fanOut = static_cast<int>(ceil(pow(static_cast<double>(n), 0.1)));
    Handle* root = KZCreateObj(TYPE_CATA);
    std::vector<Handle*> level = {root};
    int made = 1;
    for (int depth = 1; depth <= 10 && made < n; ++depth) {
        std::vector<Handle*> next;
        for (Handle* parent : level) {
            for (int k = 0; k < fanOut && made < n; ++k, ++made) {
                Handle* child = KZCreateObj(depth == 10 ? TYPE_ELEM : TYPE_CATA);
                Attach(child, parent);
                KZRelease(child);
                next.push_back(child);
            }
        }
        level.swap(next);
    }
    return root;
}

void BM_ReleaseBushy(benchmark::State& state) {
    Library lib;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Handle* root = Bushy(n);
        state.ResumeTiming();
        KZRelease(root);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReleaseBushy)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- a flat catalog emptied ---------------------------------------------------------------

// n children taken out one by one with CATA_DETACH, the last first (each removal finds its
// entry at once), and released.
void BM_DetachEveryChild(benchmark::State& state) {
    Library lib;
    const int n = static_cast<int>(state.range(0));
    std::vector<Handle*> children(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        Handle* root = KZCreateObj(TYPE_CATA);
        for (Handle*& child : children) {
            child = KZCreateObj(TYPE_ELEM);
            Attach(child, root);
            KZRelease(child);
        }
        state.ResumeTiming();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            KZInterface(root, FAM_CATA, CATA_DETACH, 0, W(*it));
            KZRelease(*it);  // the reference the catalog gave up
        }
        state.PauseTiming();
        KZRelease(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DetachEveryChild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- layouts of a host's widgets ----------------------------------------------------------

// A host's label class, as small as a widget gets: it answers nothing itself.
constexpr KZTypeId kLabel = KZ_FOURCC('l', 'a', 'b', 'l');
ClassDesc gLabelDesc;
KZWord KZ_CALL LabelProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    return gLabelDesc.inheritedProc(self, family, selector, a, b);
}
void RegisterLabel() {
    gLabelDesc = ClassDesc{nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, LabelProc, nullptr};
    RegisterCKZClass(kLabel, TYPE_ELEM, &gLabelDesc);
}

// A root holding n leaves of the tag, each named and placed; nested: in catalogs of ten.
std::string LayoutFile(const char* tag, int n, bool nested) {
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("kz_shape_" + std::string(tag) + (nested ? "_nested_" : "_flat_") + std::to_string(n)))
            .string();
    std::string text = "cata{elem{name{root}size{x{1024}y{768}}}";
    for (int i = 0; i < n; ++i) {
        if (nested && i % 10 == 0) text += "cata{elem{name{g" + std::to_string(i / 10) + "}}";
        text += std::string(tag) + "{elem{name{e" + std::to_string(i) +
                "}orig{x{10}y{20}}size{x{80}y{24}}}}";
        if (nested && (i % 10 == 9 || i == n - 1)) text += "}";
    }
    text += "}";
    if (FILE* f = fopen((path + ".kzd").c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path + ".kzd";
}

void Load(benchmark::State& state, const char* tag, bool nested) {
    Library lib;
    RegisterLabel();
    const int n = static_cast<int>(state.range(0));
    const std::string path = LayoutFile(tag, n, nested);
    for (auto _ : state) {
        Handle* root = kzbench::LoadLayout(path);
        state.PauseTiming();  // the release is not the load's
        if (!root) state.SkipWithError("the layout did not load");
        KZRelease(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    std::filesystem::remove(path);
}

void BM_LoadElemFlat(benchmark::State& state) { Load(state, "elem", false); }
void BM_LoadElemNested(benchmark::State& state) { Load(state, "elem", true); }
void BM_LoadLabelFlat(benchmark::State& state) { Load(state, "labl", false); }
void BM_LoadLabelNested(benchmark::State& state) { Load(state, "labl", true); }
BENCHMARK(BM_LoadElemFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadElemNested)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLabelFlat)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLabelNested)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
