// Environments over generated layouts of 1k, 10k and 100k elements of host widgets: KZCreateEnv
// of the layout file, the rebuild pass (every drawable to a fresh canvas) and the redraw pass
// (every clip rectangle) per element, a paint with nothing due (the same at every size), and
// the idle pass over 1k subscribers, per subscriber and with input waiting (two queue peeks,
// nobody called). KZCreateEnv beside the JSON parsers, in one run, is load_peers_bench's.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "env/ui_manager.h"
#include "kzui/headless.h"
#include "kzui/kzui.h"
#include "layout_load.h"

namespace {

using kzbench::W;

// ---- host classes: a counting canvas and a widget with one drawable ----------------------

constexpr KZTypeId kButton = KZ_FOURCC('b', 'u', 't', 'n');
constexpr KZTypeId kDrawable = KZ_FOURCC('d', 'r', 'w', 'b');

// Counts CANVAS_ADD messages. PaintBench zeroes it after the warm-up paint, then checks it against
// the number of leaves times the number of timed paints.
int64_t gAdds = 0;
Handle* gDrawable = nullptr;  // one drawable, listed by every widget

// The descriptors start empty. The Library constructor fills in messageProc, and the procedures
// below call through inheritedProc without a null check, so no message may reach them before their
// class is registered.
ClassDesc gCanvasDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
ClassDesc gButtonDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
ClassDesc gDrawableDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

// Answers add, draw and load with success and does no drawing, so the paint figures are not
// swamped by canvas work; the counter is all that an add leaves behind.
KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE && selector == CANVAS_ADD) {
        ++gAdds;
        return 1;
    }
    if (family == FAM_BASE && (selector == CANVAS_DRAW || selector == CANVAS_LOAD)) return 1;
    return gCanvasDesc.inheritedProc(self, family, selector, a, b);
}

KZWord KZ_CALL ButtonProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    // a picks a list and b an index in it. List 0 holds one entry, the shared drawable, and other
    // lists are empty, so a full rebuild adds one drawable per button.
    if (family == FAM_ELEM && selector == ELEM_COUNT_ATTACHED) return a == 0 ? 1 : 0;
    if (family == FAM_ELEM && selector == ELEM_GET_ATTACHED)
        return a == 0 && b == 0 ? W(gDrawable) : 0;
    return gButtonDesc.inheritedProc(self, family, selector, a, b);
}

KZWord KZ_CALL DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    return gDrawableDesc.inheritedProc(self, family, selector, a, b);
}

KZWord KZ_CALL HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

// Setup for one benchmark call. It is declared as the first local, so it is destroyed last, after
// the call has released its environments and elements.
struct Library {
    KZWindow window = nullptr;
    Library() {
        KZInit();
        // The message procedures must be in the descriptors before registration, and the drawable
        // can be created only once its class is registered.
        gCanvasDesc.messageProc = CanvasProc;
        gButtonDesc.messageProc = ButtonProc;
        gDrawableDesc.messageProc = DrawableProc;
        RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &gCanvasDesc);
        RegisterCKZClass(kButton, TYPE_ELEM, &gButtonDesc);
        RegisterCKZClass(kDrawable, TYPE_ROOT, &gDrawableDesc);
        gDrawable = KZCreateObj(kDrawable);
        window = KZHCreateWindow(HostProc, 0, 0, 1024, 768);
    }
    ~Library() {
        // The drawable is shared by the widgets, so it goes after the trees that list it and
        // before KZUninit shuts the library down.
        KZRelease(gDrawable);
        gDrawable = nullptr;
        KZHDestroyWindow(window);
        KZUninit();
    }
};

// ---- the generated tree ------------------------------------------

// A tree of exactly n elements: the root, a catalogs below it, a * a catalogs below those,
// and the rest as widget leaves dealt out to the second-level catalogs in turn (a is the cube
// root of n), so that every size has the same depth.
struct Shape {
    int n, a, leaves;
};

Shape ShapeOf(int n) {
    Shape s;
    s.n = n;
    // Rounds rather than truncates: a cube root computed as slightly under 10 must still give 10.
    // For n = 10000 the root is about 21.5, so a is 22.
    s.a = static_cast<int>(lround(cbrt(static_cast<double>(n))));
    if (s.a < 1) s.a = 1;
    // What is left after the root and both catalog levels: for n = 1000, a is 10 and leaves is
    // 1000 - 1 - 10 - 100 = 889. n must be large enough to cover the catalogs, as the registered
    // sizes are.
    s.leaves = n - 1 - s.a - s.a * s.a;
    return s;
}

// The attributes of every element.
struct Attrs {
    std::string name;
    int x, y, w, h;
};
Attrs RootAttrs() { return {"root", 0, 0, 1024, 768}; }
Attrs OuterAttrs(int i) { return {"c" + std::to_string(i), 4, 4, 1000, 700}; }
Attrs InnerAttrs(int i, int j) {
    return {"c" + std::to_string(i) + "_" + std::to_string(j), 2, 2, 900, 600};
}
// The remainders vary the origins, with x from 10 to 59 and y from 20 to 49; e123 lands at x 33, y
// 23.
Attrs LeafAttrs(int k) { return {"e" + std::to_string(k), 10 + k % 50, 20 + k % 30, 80, 24}; }

// Returns balanced attribute text without an enclosing block, so the caller can put it inside
// elem{} for a catalog or directly inside butn{} for a widget.
std::string KzdAttrs(const Attrs& a) {
    return "name{" + a.name + "}orig{x{" + std::to_string(a.x) + "}y{" + std::to_string(a.y) +
           "}}size{x{" + std::to_string(a.w) + "}y{" + std::to_string(a.h) + "}}visi{2}enab{2}";
}
// Walks the shape in document order, parent before children. Each open is matched by one close
// after its children, while a leaf gets no close. The bool tells the callback whether the element
// is the first child of its parent.
template <typename Open, typename Leaf, typename Close>
void Generate(const Shape& s, Open open, Leaf leaf, Close close) {
    open(RootAttrs(), true);
    const int inner = s.a * s.a;
    for (int i = 0; i < s.a; ++i) {
        open(OuterAttrs(i), i == 0);
        for (int j = 0; j < s.a; ++j) {
            open(InnerAttrs(i, j), j == 0);
            bool first = true;
            // Starting at the catalog's own index and stepping by a * a gives each leaf to exactly
            // one catalog. For n = 1000, catalog (2, 3) gets e23, e123 and so on up to e823.
            for (int k = i * s.a + j; k < s.leaves; k += inner) {
                leaf(LeafAttrs(k), first);
                first = false;
            }
            close();
        }
        close();
    }
    close();
}

std::string KzdText(const Shape& s) {
    std::string t;
    // The open callback closes elem but leaves the brace of cata open for the close callback. The
    // flag for first children is ignored, since siblings need no separator here. The tag butn
    // spells the code of kButton.
    Generate(
        s, [&](const Attrs& a, bool) { t += "cata{elem{" + KzdAttrs(a) + "}"; },
        [&](const Attrs& a, bool) { t += "butn{" + KzdAttrs(a) + "}"; }, [&] { t += "}"; });
    return t;
}

struct Layout {
    Shape shape;
    std::string base;  // the path without its extension
    std::u16string wideBase;
};
std::map<int, Layout> gLayouts;

// Writes the file for a size on first use and reuses it in later calls. The returned reference
// stays valid when other sizes are added, because std::map does not move its entries.
const Layout& LayoutFor(int n) {
    auto it = gLayouts.find(n);
    if (it != gLayouts.end()) return it->second;
    Layout layout;
    layout.shape = ShapeOf(n);
    std::error_code ignored;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ignored);
    layout.base = (dir / ("kz_env_bench_" + std::to_string(n))).string();
    layout.wideBase.assign(layout.base.begin(), layout.base.end());
    const std::string text = KzdText(layout.shape);
    // A file that cannot be opened is not reported here; the benchmarks test the environment they
    // get back instead.
    if (FILE* f = fopen((layout.base + ".kzd").c_str(), "wb")) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return gLayouts.emplace(n, layout).first->second;
}

// Takes the path without its extension, although the file itself is written with .kzd. The caller
// owns the result and must release it while lib still exists.
Handle* CreateEnv(const Library& lib, const Layout& layout) {
    return KZCreateEnv(lib.window, reinterpret_cast<const KZWChar*>(layout.wideBase.c_str()));
}

// ---- figures ----------------------------------------------------------------------------

// Best time per element (ns) of each step at each size, over the repetitions.
std::map<std::string, std::map<int, double>> gFigures;

void Keep(const std::string& step, int n, double nsPerItem) {
    // operator[] creates a missing slot as 0, which therefore means no figure yet. Calls giving
    // 120, 100 and 110 ns leave 100.
    double& slot = gFigures[step][n];
    if (slot == 0 || nsPerItem < slot) slot = nsPerItem;
}

using kzbench::Clock;
using kzbench::Seconds;

// ---- loading ------------------------------------------------------------------------------

#define KZ_SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(3)

void BM_KZCreateEnv(benchmark::State& state) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Handle* env = CreateEnv(lib, layout);
        const double s = Seconds(start);
        // The same measured time goes to the benchmark library, which is registered to use manual
        // time, and to the total behind the summary, so both exclude the release below.
        state.SetIterationTime(s);
        total += s;
        if (!env) {
            state.SkipWithError("the layout did not load");
            break;
        }
        state.PauseTiming();
        KZRelease(env);
        state.ResumeTiming();
    }
    const int n = layout.shape.n;
    // Seconds to nanoseconds per element: 0.01 s over 5 iterations at n = 1000 is 2000 ns.
    Keep("KZCreateEnv", n, total * 1e9 / static_cast<double>(state.iterations()) / n);
    state.SetItemsProcessed(state.iterations() * n);
}

// ---- painting ---------------------------------------------------------------------------

// Paints a loaded environment quietly after marking it with marks (0: nothing due).
void PaintBench(benchmark::State& state, const char* step, uint32_t mark, bool perElement) {
    Library lib;
    const Layout& layout = LayoutFor(static_cast<int>(state.range(0)));
    Handle* env = CreateEnv(lib, layout);
    if (!env) {
        state.SkipWithError("the layout did not load");
        return;
    }
    PaintContext pc = {0, 0, KZRect{0, 0, 1024, 768}, nullptr};
    KZInterface(env, FAM_BASE, ENV_PAINT_QUIET, 0, W(&pc));  // both passes once
    // Reset after the warm-up paint, which does the work due on a new environment; otherwise its
    // adds would break the count check below.
    gAdds = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        // The mark is itself the selector sent to the environment. It must be repeated before each
        // paint, and its cost is part of the measured time.
        if (mark) KZInterface(env, FAM_BASE, mark, 0, 0);
        KZInterface(env, FAM_BASE, ENV_PAINT_QUIET, 0, W(&pc));
    }
    const double s = Seconds(start);
    const int n = layout.shape.n;
    // Only leaves list a drawable, so at n = 1000 each rebuild must add 889, not 1000. The time
    // below is still divided by all n elements.
    if (mark == ENV_MARK_REBUILD &&
        gAdds != static_cast<int64_t>(state.iterations()) * layout.shape.leaves)
        state.SkipWithError("the rebuild missed drawables");
    Keep(step, n, s * 1e9 / static_cast<double>(state.iterations()) / (perElement ? n : 1));
    state.SetItemsProcessed(state.iterations() * (perElement ? n : 1));
    KZRelease(env);
}

void BM_RebuildPass(benchmark::State& state) {
    PaintBench(state, "rebuild pass", ENV_MARK_REBUILD, true);
}
void BM_RedrawPass(benchmark::State& state) {
    PaintBench(state, "redraw pass", ENV_MARK_REDRAW, true);
}
void BM_PaintNothingDue(benchmark::State& state) {
    PaintBench(state, "paint, nothing due", 0, false);
}

// ---- the idle pass ------------------------------------------------------------------------

KZWord KZ_CALL CountTick(Handle*, KZWord, KZWord, KZWord userData) {
    ++*reinterpret_cast<int64_t*>(userData);
    return 0;
}

// 1k subscribers; with input waiting, a mouse message in the queue (both peeks run).
void IdleBench(benchmark::State& state, bool inputWaiting) {
    Library lib;
    const int n = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    std::vector<Handle*> elements;
    for (int i = 0; i < n; ++i) {
        Handle* e = KZCreateObj(TYPE_ELEM);
        // The callback receives the address of ticks as its user data, so the elements must be
        // released before this function returns.
        KZInterface(e, FAM_ELEM, ELEM_SET_CALLBACK, W(reinterpret_cast<void*>(CountTick)),
                    W(&ticks));
        KZInterface(e, FAM_ELEM, ELEM_TIMER_ON, 0, 0);
        elements.push_back(e);
    }
    // One message is posted for the whole run and the loop does not pump the queue. It has to stay
    // waiting through all passes, which the tick check confirms by expecting 0.
    if (inputWaiting) KZHPost(lib.window, KZ_WM_MOUSEMOVE, 0, 0);
    const auto start = Clock::now();
    for (auto _ : state) RunIdlePass();
    const double s = Seconds(start);
    // Without input, 500 passes over 1000 subscribers must give 500000 ticks.
    if (ticks != (inputWaiting ? 0 : static_cast<int64_t>(state.iterations()) * n))
        state.SkipWithError("the pass called the wrong subscribers");
    if (inputWaiting) {
        // Not divided by n, since no subscriber is called. The step name is a lookup key that main
        // repeats, so both must be changed together.
        Keep("idle pass, input waiting (per pass)", n,
             s * 1e9 / static_cast<double>(state.iterations()));
        state.SetItemsProcessed(state.iterations());
    } else {
        Keep("idle pass (per subscriber)", n,
             s * 1e9 / static_cast<double>(state.iterations()) / n);
        state.SetItemsProcessed(state.iterations() * n);
    }
    KZHReset();  // drops the posted message
    for (Handle* e : elements) KZRelease(e);
}

void BM_IdlePass(benchmark::State& state) { IdleBench(state, false); }
void BM_IdlePassInputWaiting(benchmark::State& state) { IdleBench(state, true); }

BENCHMARK(BM_KZCreateEnv) KZ_SIZES->UseManualTime();
BENCHMARK(BM_RebuildPass) KZ_SIZES;
BENCHMARK(BM_RedrawPass) KZ_SIZES;
// Spelled out instead of using KZ_SIZES, which would report these very short paints in
// milliseconds.
BENCHMARK(BM_PaintNothingDue)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(3);
BENCHMARK(BM_IdlePass)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(3);
BENCHMARK(BM_IdlePassInputWaiting)->Arg(1000)->Unit(benchmark::kNanosecond)->Repetitions(3);

// Turns ns per element into elements per second: 250 ns gives 4 million. A step or size that was
// not run, for example because of a filter, gives 0.
double Rate(const std::string& step, int n) {
    auto it = gFigures.find(step);
    if (it == gFigures.end()) return 0;
    auto x = it->second.find(n);
    return x == it->second.end() || x->second <= 0 ? 0 : 1e9 / x->second;
}

double Ns(const std::string& step, int n) {
    auto it = gFigures.find(step);
    if (it == gFigures.end()) return 0;
    auto x = it->second.find(n);
    return x == it->second.end() ? 0 : x->second;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The layout files are shared by all benchmarks of a size, so they can be deleted only after
    // the whole run.
    for (const auto& entry : gLayouts) remove((entry.second.base + ".kzd").c_str());
    // With no figures kept, as when the filter matches nothing, the summary tables are left out.
    if (gFigures.empty()) return 0;
    std::printf("\nKZCreateEnv of host widgets, elements per second (best of the repetitions)\n");
    std::printf("  %12s %12s %12s\n", "1k", "10k", "100k");
    std::printf("  %12.3g %12.3g %12.3g\n", Rate("KZCreateEnv", 1000), Rate("KZCreateEnv", 10000),
                Rate("KZCreateEnv", 100000));
    std::printf("\nPainting, ns per element (nothing due: ns per paint)\n");
    std::printf("  %-20s %10s %10s %10s\n", "step", "1k", "10k", "100k");
    for (const char* step : {"rebuild pass", "redraw pass", "paint, nothing due"})
        std::printf("  %-20s %10.1f %10.1f %10.1f\n", step, Ns(step, 1000), Ns(step, 10000),
                    Ns(step, 100000));
    std::printf(
        "\nIdle pass over 1k subscribers: %.1f ns per subscriber; with input waiting %.1f ns per "
        "pass\n",
        Ns("idle pass (per subscriber)", 1000), Ns("idle pass, input waiting (per pass)", 1000));
    return 0;
}
