// The catalog over generated layouts of 1k, 10k and 100k elements: loading the layout file
// through the catalog's ELEM_LOAD (a reader and a LoadContext of our own), a forward walk, a
// CATA_FIND of the element that the search reaches last (it compares every name of the tree),
// callback binding, copying, and releasing the tree. Every tree has the same depth (a root,
// two levels of catalogs, the leaves): only the fan-out grows with the size, since entering
// and leaving a catalog costs work in proportion to its depth by design. The summary after
// the run gives elements per second for each step and size, and the time per element at 100k
// over that at 1k (the goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "layout_load.h"

namespace {

using kzbench::Clock;
using kzbench::CountElements;
using kzbench::CountVisit;
using kzbench::Seconds;
using kzbench::W;

struct Library {
    Library() { KZInit(); }
    ~Library() { KZUninit(); }
};

// ---- the generated layout ---------------------------------------------------------------

// A tree of exactly n elements: the root, a catalogs below it, a * a catalogs below those,
// and the rest as leaves, dealt out to the second-level catalogs in turn. a is the cube root
// of n, so the fan-out is about the same at every level.
struct Shape {
    int n;
    int a;
    int leaves;
};

Shape ShapeOf(int n) {
    Shape s;
    s.n = n;
    s.a = static_cast<int>(lround(cbrt(static_cast<double>(n))));
    if (s.a < 1) s.a = 1;
    s.leaves = n - 1 - s.a - s.a * s.a;
    return s;
}

// Leaves are named e0, e1, ... in the order of the second-level catalogs they are dealt to;
// catalog (i, j) holds e(k) for every k with k mod a*a = i*a + j, in ascending order. e0 is
// the first leaf of the first catalog: the element a search from the last child reaches last.
std::string LayoutText(const Shape& s) {
    std::string text;
    text.reserve(static_cast<size_t>(s.n) * 72);
    text += "cata{elem{name{root}size{x{1024}y{768}}visi{2}enab{2}}";
    const int inner = s.a * s.a;
    for (int i = 0; i < s.a; ++i) {
        text +=
            "cata{elem{name{c" + std::to_string(i) + "}orig{x{4}y{4}}size{x{1000}y{700}}visi{2}}";
        for (int j = 0; j < s.a; ++j) {
            const int q = i * s.a + j;
            text += "cata{elem{name{c" + std::to_string(i) + "_" + std::to_string(j) +
                    "}orig{x{2}y{2}}size{x{900}y{600}}visi{2}bind{left{1}righ{1}}}";
            for (int k = q; k < s.leaves; k += inner) {
                text += "elem{name{e" + std::to_string(k) +
                        "}orig{x{10}y{20}}size{x{80}y{24}}visi{2}enab{2}}";
            }
            text += "}";
        }
        text += "}";
    }
    text += "}";
    return text;
}

struct Layout {
    Shape shape;
    std::string path;
};

std::map<int, Layout> gLayouts;

const Layout& LayoutFor(int n) {
    auto it = gLayouts.find(n);
    if (it != gLayouts.end()) return it->second;
    Layout layout;
    layout.shape = ShapeOf(n);
    // In the temporary directory, so that a run leaves nothing in the working tree.
    std::error_code ignored;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ignored);
    layout.path = (dir / ("kz_catalog_bench_" + std::to_string(n) + ".kzd")).string();
    const std::string text = LayoutText(layout.shape);
    if (FILE* f = fopen(layout.path.c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return gLayouts.emplace(n, layout).first->second;
}

Handle* LoadLayout(const Layout& layout) { return kzbench::LoadLayout(layout.path); }

KZWord KZ_CALL Ignore(Handle*, KZWord, KZWord, KZWord) { return 0; }

// ---- figures ----------------------------------------------------------------------------

// Best time per element (ns) of each step at each size, over the repetitions.
std::map<std::string, std::map<int, double>> gFigures;

void Keep(const char* step, int n, double nsPerElement) {
    double& slot = gFigures[step][n];
    if (slot == 0 || nsPerElement < slot) slot = nsPerElement;
}

// A tree loaded for the benchmarks that only read it; false (with the benchmark failed) when
// the layout did not load whole.
bool Prepare(benchmark::State& state, const Layout& layout, Handle** root) {
    *root = LoadLayout(layout);
    if (!*root || CountElements(*root) != layout.shape.n) {
        state.SkipWithError("the layout did not load whole");
        KZRelease(*root);
        return false;
    }
    return true;
}

// ---- the steps --------------------------------------------------------------------------

void BM_Load(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Handle* root = LoadLayout(layout);
        const double s = Seconds(start);
        state.SetIterationTime(s);
        total += s;
        if (!root) {
            state.SkipWithError("the layout did not load");
            break;
        }
        state.PauseTiming();
        KZRelease(root);
        state.ResumeTiming();
    }
    const int n = layout.shape.n;
    Keep("load", n, total * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Release(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        Handle* root = LoadLayout(layout);
        if (!root) {
            state.SkipWithError("the layout did not load");
            break;
        }
        const auto start = Clock::now();
        KZRelease(root);
        const double s = Seconds(start);
        state.SetIterationTime(s);
        total += s;
    }
    const int n = layout.shape.n;
    Keep("release", n, total * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_WalkForward(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    int64_t visited = 0;
    WalkRequest request = {CountVisit, W(&visited)};
    const auto start = Clock::now();
    for (auto _ : state) KZInterface(root, FAM_CATA, CATA_WALK, WALK_FORWARD, W(&request));
    const double s = Seconds(start);
    const int n = layout.shape.n;
    if (visited != state.iterations() * n) state.SkipWithError("the walk missed elements");
    Keep("walk forward", n, s * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
    KZRelease(root);
}

void BM_WalkBackward(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    int64_t visited = 0;
    WalkRequest request = {CountVisit, W(&visited)};
    const auto start = Clock::now();
    for (auto _ : state) {
        KZInterface(root, FAM_CATA, CATA_WALK, WALK_BACKWARD | WALK_SUBELEMS, W(&request));
    }
    const double s = Seconds(start);
    const int n = layout.shape.n;
    if (visited != state.iterations() * n) state.SkipWithError("the walk missed elements");
    Keep("walk backward+subs", n, s * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
    KZRelease(root);
}

// The floor of every step that reaches each element: one CATA_COUNT message to each handle of
// the tree, taken from a host-side array in walk order. It touches each handle and each body
// header once, as the walk must, and nothing else; its own 100k / 1k ratio is what the
// machine's caches make of a tree that size.
KZWord KZ_CALL Collect(Handle* element, KZWord userData) {
    reinterpret_cast<std::vector<Handle*>*>(userData)->push_back(element);
    return 1;
}

void BM_TouchFloor(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    std::vector<Handle*> order;
    WalkRequest request = {Collect, W(&order)};
    KZInterface(root, FAM_CATA, CATA_WALK, WALK_FORWARD, W(&request));
    const auto start = Clock::now();
    for (auto _ : state) {
        KZWord sum = 0;
        for (Handle* h : order) sum += KZInterface(h, FAM_CATA, CATA_COUNT, 0, 0);
        benchmark::DoNotOptimize(sum);
    }
    const double s = Seconds(start);
    const int n = layout.shape.n;
    Keep("floor: one message", n, s * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
    KZRelease(root);
}

void BM_FindLast(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    // e0 is tested last: every other element's name is compared first.
    const KZWord found = KZInterface(root, FAM_CATA, CATA_FIND, 1, W("e0"));
    if (!found) state.SkipWithError("e0 not found");
    const auto start = Clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(KZInterface(root, FAM_CATA, CATA_FIND, 1, W("e0")));
    const double s = Seconds(start);
    const int n = layout.shape.n;
    Keep("find last", n, s * 1e9 / static_cast<double>(state.iterations()) / (n - 1));
    state.SetItemsProcessed(state.iterations() * (n - 1));
    KZRelease(root);
}

void BM_Bind(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    // A table of a hundred rows, half of them naming leaves, in no particular order.
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back("e" + std::to_string((i * 7919) % layout.shape.leaves));
        names.push_back("zz" + std::to_string(i));
    }
    std::vector<CallbackBinding> rows;
    for (const std::string& name : names) rows.push_back(CallbackBinding{name.c_str(), Ignore, 1});
    const auto start = Clock::now();
    for (auto _ : state) {
        KZInterface(root, FAM_CATA, CATA_BIND_CALLBACKS, static_cast<KZWord>(rows.size()),
                    W(rows.data()));
    }
    const double s = Seconds(start);
    const int n = layout.shape.n;
    Keep("bind", n, s * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
    KZRelease(root);
}

void BM_Copy(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* root;
    if (!Prepare(state, layout, &root)) return;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Handle* copy = KZCopyObject(root);
        const double s = Seconds(start);
        state.SetIterationTime(s);
        total += s;
        state.PauseTiming();
        KZRelease(copy);
        state.ResumeTiming();
    }
    const int n = layout.shape.n;
    Keep("copy", n, total * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
    KZRelease(root);
}

#define KZ_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(3)
BENCHMARK(BM_Load) KZ_SIZES->UseManualTime();
BENCHMARK(BM_WalkForward) KZ_SIZES;
BENCHMARK(BM_WalkBackward) KZ_SIZES;
BENCHMARK(BM_FindLast) KZ_SIZES;
BENCHMARK(BM_TouchFloor) KZ_SIZES;
BENCHMARK(BM_Bind) KZ_SIZES;
BENCHMARK(BM_Copy) KZ_SIZES->UseManualTime();
BENCHMARK(BM_Release) KZ_SIZES->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& entry : gLayouts) remove(entry.second.path.c_str());
    if (gFigures.empty()) return 0;
    std::printf(
        "\nCatalog over generated layouts (depth 3 at every size; best of the repetitions)\n");
    std::printf("  %-20s %14s %14s %14s   %s\n", "step", "1k elem/s", "10k elem/s", "100k elem/s",
                "ns/elem 100k over 1k (goal <= 1.2)");
    const char* order[] = {
        "load", "walk forward", "walk backward+subs", "find last", "floor: one message", "bind",
        "copy", "release"};
    for (const char* step : order) {
        auto it = gFigures.find(step);
        if (it == gFigures.end()) continue;
        const std::map<int, double>& f = it->second;
        auto rate = [&](int n) {
            auto x = f.find(n);
            return x == f.end() || x->second <= 0 ? 0.0 : 1e9 / x->second;
        };
        auto small = f.find(1000), large = f.find(100000);
        const double ratio = small != f.end() && large != f.end() && small->second > 0
                                 ? large->second / small->second
                                 : 0.0;
        std::printf("  %-20s %14.3g %14.3g %14.3g   %.2f\n", step, rate(1000), rate(10000),
                    rate(100000), ratio);
    }
    return 0;
}
