// Mouse-move routing through KZUIEventKind, KZDispatchEvent and KZEndUseEvent over generated
// layouts of 1k, 10k and 100k elements (a root of catalogs of 100 elements each, on the
// headless window system), beside FindElementAt alone on the same point:
//   - hit: the point lies on the last-drawn element, which the backward walk meets first;
//   - miss: the point lies in the root but on no element, so the walk visits the whole tree.
// And a paint of a window with 1, 8 and 64 environments with nothing due. The summary after
// the run gives the cost per event (hit) or per element (miss) at each size, the ratio of
// routing to FindElementAt, how the cost grows from 1k to 100k, and the paint cost per
// environment.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "env/environment.h"
#include "env/ui_manager.h"
#include "kzui/headless.h"
#include "kzui/kzui.h"

namespace {

constexpr int32_t kGroup = 100;  // elements per catalog
constexpr int32_t kCell = 4;     // grid pitch; elements are 3x3, so (3, 3) of a cell misses

std::map<std::string, std::map<int, double>> gFigures;  // step -> size -> ns

void Keep(const std::string& step, int n, double ns) {
    auto& slot = gFigures[step][n];
    if (slot == 0 || ns < slot) slot = ns;
}

KZWord HostProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

struct Layout {
    KZWindow window = nullptr;
    Handle* env = nullptr;
    KZPoint hit{}, miss{};
};

Handle* Shown(Handle* h) {
    KZInterface(h, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_ON, 0);
    KZInterface(h, FAM_ELEM, ELEM_SET_ENABLE, TRI_ON, 0);
    return h;
}

// n elements in a square grid of cells; groups of kGroup consecutive elements share a
// catalog covering the whole root, so the tree is two levels under the root.
Layout Build(int32_t n) {
    Layout l;
    int32_t side = 1;
    while (side * side < n) ++side;
    const int32_t extent = side * kCell;
    l.window = KZHCreateWindow(HostProc, 0, 0, extent, extent);
    l.env = KZCreateObj(TYPE_ENV);
    Handle* root = Shown(KZCreateObj(TYPE_CATA));
    const KZSize rootSize{extent, extent};
    KZInterface(root, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&rootSize));
    KZInterface(l.env, FAM_BASE, ENV_SET_ROOT, 0, reinterpret_cast<KZWord>(root));
    KZRelease(root);
    Handle* group = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        if (i % kGroup == 0) {
            group = Shown(KZCreateObj(TYPE_CATA));
            KZInterface(group, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&rootSize));
            KZInterface(group, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root),
                        CATA_POS_LAST);
            KZRelease(group);
        }
        Handle* e = Shown(KZCreateObj(TYPE_ELEM));
        const KZPoint pos{(i % side) * kCell, (i / side) * kCell};
        const KZSize size{kCell - 1, kCell - 1};
        KZInterface(e, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(group), CATA_POS_LAST);
        KZInterface(e, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&pos));
        KZInterface(e, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&size));
        KZRelease(e);
        if (i == n - 1) l.hit = KZPoint{pos.x + 1, pos.y + 1};
    }
    l.miss = KZPoint{kCell - 1, kCell - 1};  // the gap right of and below the first element
    RegisterEnv(l.window, l.env);
    return l;
}

struct Library {
    Library() { KZInit(); }
    ~Library() {
        for (auto& entry : layouts) {
            KZRelease(entry.second.env);
            KZHDestroyWindow(entry.second.window);
        }
        KZUninit();
    }
    const Layout& At(int32_t n) {
        auto it = layouts.find(n);
        if (it == layouts.end()) it = layouts.emplace(n, Build(n)).first;
        return it->second;
    }
    std::map<int32_t, Layout> layouts;
};

Library& Lib() {
    static Library lib;
    return lib;
}

intptr_t Pack(KZPoint p) {
    return static_cast<intptr_t>((static_cast<uint32_t>(p.y) & 0xFFFFu) << 16 |
                                 (static_cast<uint32_t>(p.x) & 0xFFFFu));
}

void Route(const Layout& l, KZPoint p) {
    UiMessage m{l.window, KZ_WM_MOUSEMOVE, 0, Pack(p), 0, 0, 0};
    UiEvent* event = nullptr;
    KZUIEventKind(&m, &event);
    benchmark::DoNotOptimize(KZDispatchEvent(&event));
    KZEndUseEvent(&event);
}

void BM_RouteHit(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Layout& l = Lib().At(n);
    for (auto _ : state) Route(l, l.hit);
}

void BM_FindHit(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Layout& l = Lib().At(n);
    for (auto _ : state) benchmark::DoNotOptimize(FindElementAt(l.env, &l.hit));
}

void BM_RouteMiss(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Layout& l = Lib().At(n);
    for (auto _ : state) Route(l, l.miss);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FindMiss(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const Layout& l = Lib().At(n);
    for (auto _ : state) benchmark::DoNotOptimize(FindElementAt(l.env, &l.miss));
    state.SetItemsProcessed(state.iterations() * n);
}

// A paint of one window with `envs` environments, each with a root of ten elements, nothing
// due after the first paint.
void BM_PaintEnvs(benchmark::State& state) {
    const int32_t envs = static_cast<int32_t>(state.range(0));
    KZWindow window = KZHCreateWindow(HostProc, 0, 0, 400, 300);
    Handle* list[64] = {};
    for (int32_t e = 0; e < envs; ++e) {
        list[e] = KZCreateObj(TYPE_ENV);
        Handle* root = Shown(KZCreateObj(TYPE_CATA));
        const KZSize size{100 + e, 80 + e};
        KZInterface(root, FAM_ELEM, ELEM_PUT_SIZE, 0, reinterpret_cast<KZWord>(&size));
        KZInterface(list[e], FAM_BASE, ENV_SET_ROOT, 0, reinterpret_cast<KZWord>(root));
        for (int32_t i = 0; i < 10; ++i) {
            Handle* el = Shown(KZCreateObj(TYPE_ELEM));
            KZInterface(el, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root),
                        CATA_POS_LAST);
            KZRelease(el);
        }
        KZRelease(root);
        RegisterEnv(window, list[e]);
    }
    UiMessage m{window, KZ_WM_PAINT, 0, 0, 0, 0, 0};
    auto paint = [&m] {
        UiEvent* event = nullptr;
        KZUIEventKind(&m, &event);
        KZDispatchEvent(&event);
        KZEndUseEvent(&event);
    };
    paint();  // the first paint runs the due passes
    for (auto _ : state) paint();
    state.SetItemsProcessed(state.iterations() * envs);
    for (int32_t e = 0; e < envs; ++e) KZRelease(list[e]);
    KZHDestroyWindow(window);
}

const int kSizes[] = {1000, 10000, 100000};

}  // namespace

BENCHMARK(BM_RouteHit)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindHit)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_RouteMiss)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FindMiss)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_PaintEnvs)->Arg(1)->Arg(8)->Arg(64);

// Collects ns per iteration (hit, paint) or per item (miss, paint per environment) from the
// runs, keeping the best of repetitions.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            const std::string step = name.substr(0, slash);
            const int n = std::stoi(name.substr(slash + 1));
            const double nsPerIter = r.GetAdjustedRealTime();  // ns: the default time unit
            if (step == "BM_RouteHit" || step == "BM_FindHit") {
                Keep(step, n, nsPerIter);
            } else {
                Keep(step, n, nsPerIter / n);  // per element, or per environment
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto get = [](const char* step, int n) {
        auto s = gFigures.find(step);
        if (s == gFigures.end()) return 0.0;
        auto v = s->second.find(n);
        return v == s->second.end() ? 0.0 : v->second;
    };
    std::printf("\nMouse-move routing (KZUIEventKind + KZDispatchEvent + KZEndUseEvent)\n");
    std::printf("  %-22s %10s %10s %10s   %s\n", "", "1k", "10k", "100k",
                "100k over 1k (goal <= 1.2)");
    const struct {
        const char* label;
        const char* step;
    } rows[] = {{"hit: route ns/event", "BM_RouteHit"},
                {"hit: find ns/event", "BM_FindHit"},
                {"miss: route ns/elem", "BM_RouteMiss"},
                {"miss: find ns/elem", "BM_FindMiss"}};
    for (const auto& row : rows) {
        const double small = get(row.step, 1000), large = get(row.step, 100000);
        std::printf("  %-22s %10.2f %10.2f %10.2f   %.2f\n", row.label, small, get(row.step, 10000),
                    large, small > 0 ? large / small : 0.0);
    }
    std::printf("  %-22s", "route over find, hit");
    for (int n : kSizes) {
        const double f = get("BM_FindHit", n);
        std::printf(" %10.2f", f > 0 ? get("BM_RouteHit", n) / f : 0.0);
    }
    std::printf("\n  %-22s", "route over find, miss");
    for (int n : kSizes) {
        const double f = get("BM_FindMiss", n);
        std::printf(" %10.2f", f > 0 ? get("BM_RouteMiss", n) / f : 0.0);
    }
    std::printf("\n\nPaint of one window, nothing due (ns per environment)\n");
    std::printf("  %10s %10s %10s\n", "1 env", "8 envs", "64 envs");
    std::printf("  %10.1f %10.1f %10.1f\n", get("BM_PaintEnvs", 1), get("BM_PaintEnvs", 8),
                get("BM_PaintEnvs", 64));
    return 0;
}
