// ELEM_FIT of generated catalog trees (1k, 10k, 100k elements, depth about 6, mixed anchors and
// width limits) to alternating window sizes, every element shown in an environment, against
// the floor: the same integer layout computed directly over plain records (no messages, no
// invalidation). The summary after the run gives the time per element of both, their ratio,
// how the time per element grows from 1k to 100k, and the messages a fit sends per element.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "elements/geometry.h"
#include "kzui/kzui.h"

namespace {

// ---- a tree of messages -----------------------------------------------------------------

// Counting classes: the same element and catalog, with every message they receive counted.
// Used only for the message count, not for timing.
uint64_t gMessages = 0;
ClassDesc gCountElem, gCountCata, gEnvDesc;
const KZTypeId kCountElem = KZ_FOURCC('c', 'e', 'l', 'm');
const KZTypeId kCountCata = KZ_FOURCC('c', 'c', 'a', 't');
const KZTypeId kBenchEnv = KZ_FOURCC('b', 'e', 'n', 'v');

KZWord KZ_CALL CountElemProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    ++gMessages;
    return gCountElem.inheritedProc(self, family, selector, a, b);
}
KZWord KZ_CALL CountCataProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    ++gMessages;
    return gCountCata.inheritedProc(self, family, selector, a, b);
}
// An environment without a window: it answers the marks and invalidations as a real one does
// while nothing is registered, and counts them.
KZWord KZ_CALL EnvProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) {
    ++gMessages;
    return 1;
}

struct Library {
    Library() {
        KZInit();
        gCountElem =
            ClassDesc{nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, CountElemProc, nullptr};
        gCountCata =
            ClassDesc{nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, CountCataProc, nullptr};
        gEnvDesc = ClassDesc{nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, EnvProc, nullptr};
        RegisterCKZClass(kCountElem, TYPE_ELEM, &gCountElem);
        RegisterCKZClass(kCountCata, TYPE_CATA, &gCountCata);
        RegisterCKZClass(kBenchEnv, TYPE_ROOT, &gEnvDesc);
    }
    ~Library() {
        UnregisterCKZClass(kBenchEnv);
        UnregisterCKZClass(kCountCata);
        UnregisterCKZClass(kCountElem);
        KZUninit();
    }
};

// Deterministic pseudo-random numbers.
struct Lcg {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    int32_t Range(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
    }
};

// One design record per element, in depth-first order (parents before their children).
struct Design {
    int32_t parent;  // index, -1 for the root
    bool container;
    KZPoint pos;
    KZSize size;
    uint8_t bind[4];
    int32_t maxr, halg;
};

constexpr int kDepth = 6;

// The smallest fan-out whose full tree of kDepth levels below the root holds n elements.
int FanOut(int n) {
    for (int b = 2;; ++b) {
        long total = 0, level = 1;
        for (int d = 0; d <= kDepth - 1; ++d, level *= b) total += level;
        if (total >= n) return b;
    }
}

void Generate(std::vector<Design>& out, int n, int fan, int parent, int depth, Lcg& rng) {
    const Design& p = out[static_cast<size_t>(parent)];
    for (int i = 0; i < fan && static_cast<int>(out.size()) < n; ++i) {
        Design d = {};
        d.parent = parent;
        d.size = KZSize{p.size.cx * rng.Range(50, 90) / 100 + 1,
                        p.size.cy * rng.Range(50, 90) / 100 + 1};
        d.pos = KZPoint{rng.Range(0, p.size.cx - d.size.cx), rng.Range(0, p.size.cy - d.size.cy)};
        const uint32_t anchors = rng.Next() >> 28;
        for (int k = 0; k < 4; ++k) d.bind[k] = static_cast<uint8_t>((anchors >> k) & 1);
        static const int32_t kMaxr[] = {0, 0, 80, 150};
        d.maxr = kMaxr[rng.Next() >> 30];
        d.halg = static_cast<int32_t>(rng.Next() % 3);
        d.container = depth + 1 < kDepth;
        out.push_back(d);
        if (d.container) Generate(out, n, fan, static_cast<int>(out.size()) - 1, depth + 1, rng);
    }
}

std::vector<Design> MakeDesign(int n) {
    std::vector<Design> out;
    out.reserve(static_cast<size_t>(n));
    Design root = {};
    root.parent = -1;
    root.container = true;
    root.size = KZSize{800, 600};
    out.push_back(root);
    Lcg rng;
    // Breadth is what grows with n; the depth stays at kDepth.
    Generate(out, n, FanOut(n), 0, 0, rng);
    return out;
}

// The tree as catalogs (containers) and plain elements (leaves), in an environment, each at
// its design rectangle as a load leaves it. Answers the root; one reference.
Handle* BuildTree(const std::vector<Design>& design, bool counting, Handle* env) {
    std::vector<Handle*> made(design.size(), nullptr);
    for (size_t i = 0; i < design.size(); ++i) {
        const Design& d = design[i];
        Handle* h = KZCreateObj(d.container ? (counting ? kCountCata : TYPE_CATA)
                                            : (counting ? kCountElem : TYPE_ELEM));
        ElementData* e = ElementDataOf(h);
        e->designPos = e->pos = d.pos;
        e->designSize = e->size = d.size;
        for (int k = 0; k < 4; ++k) e->bind[k] = d.bind[k];
        e->maxr = d.maxr;
        e->halg = d.halg;
        made[i] = h;
        if (d.parent >= 0) {
            KZInterface(h, FAM_ELEM, ELEM_ATTACH_TO,
                        reinterpret_cast<KZWord>(made[static_cast<size_t>(d.parent)]),
                        CATA_POS_LAST);
            KZRelease(h);  // the catalog holds it
        }
    }
    Handle* envWord = env;
    KZInterface(made[0], FAM_ELEM, ELEM_SET_ENV, 0, reinterpret_cast<KZWord>(&envWord));
    return made[0];
}

const KZSize kWindows[2] = {{1024, 700}, {640, 480}};

// The best (lowest) time per element over the repetitions of a run: the least disturbed one.
struct Figures {
    double messagesNs = 0, floorNs = 0, messagesPerElement = 0;
};
void KeepBest(double* slot, double ns) {
    if (*slot == 0 || ns < *slot) *slot = ns;
}
std::map<int, Figures> gFigures;

void BM_FitTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Library lib;
    const std::vector<Design> design = MakeDesign(n);
    Handle* env = KZCreateObj(kBenchEnv);

    // The message count of one fit, on the counting classes.
    {
        Handle* root = BuildTree(design, true, env);
        KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&kWindows[0]));
        gMessages = 0;
        KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&kWindows[1]));
        gFigures[n].messagesPerElement =
            static_cast<double>(gMessages) / static_cast<double>(design.size());
        KZRelease(root);
    }

    Handle* root = BuildTree(design, false, env);
    int which = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&kWindows[which])));
        which ^= 1;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    KeepBest(&gFigures[n].messagesNs,
             ns / static_cast<double>(state.iterations()) / static_cast<double>(design.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(design.size()));
    state.counters["msgs/elem"] = gFigures[n].messagesPerElement;
    KZRelease(root);
    KZRelease(env);
}
BENCHMARK(BM_FitTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

// ---- hit tests ----------------------------------------------------------------------------

// ELEM_HIT_TEST of every element of a fitted tree at a point inside it: the climb through
// every ancestor's rectangle, per element.
void BM_HitTestTree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Library lib;
    const std::vector<Design> design = MakeDesign(n);
    Handle* env = KZCreateObj(kBenchEnv);
    Handle* root = BuildTree(design, false, env);
    KZInterface(root, FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&kWindows[0]));
    std::vector<Handle*> all;
    std::vector<KZPoint> points;
    std::vector<Handle*> pending = {root};
    while (!pending.empty()) {
        Handle* h = pending.back();
        pending.pop_back();
        KZPoint abs = {0, 0};
        KZInterface(h, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&abs));
        const ElementData* d = ElementDataOf(h);
        all.push_back(h);
        points.push_back(KZPoint{abs.x + d->size.cx / 2, abs.y + d->size.cy / 2});
        const int32_t kids = static_cast<int32_t>(KZInterface(h, FAM_CATA, CATA_COUNT, 0, 0));
        for (int32_t i = 0; i < kids; ++i) {
            pending.push_back(reinterpret_cast<Handle*>(KZInterface(h, FAM_CATA, CATA_GET, i, 0)));
        }
    }
    int64_t hits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < all.size(); ++i) {
            hits += KZInterface(all[i], FAM_ELEM, ELEM_HIT_TEST, 0,
                                reinterpret_cast<KZWord>(&points[i]));
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
    KZRelease(root);
    KZRelease(env);
}
BENCHMARK(BM_HitTestTree)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// ---- the floor --------------------------------------------------------------------------

struct Plain {
    Design d;
    KZPoint pos;
    KZSize size;
    KZPoint cached;
};

// The fit of the root to a window and the layout of every element inside its parent's new
// size, in one pass over the records in depth-first order.
void FitPlain(std::vector<Plain>& nodes, KZSize window) {
    Plain& root = nodes[0];
    const double sx = static_cast<double>(window.cx) / root.d.size.cx;
    const double sy = static_cast<double>(window.cy) / root.d.size.cy;
    const double t = sx < sy ? sx : sy;
    root.size = window;
    root.cached = root.pos;
    for (size_t i = 1; i < nodes.size(); ++i) {
        Plain& e = nodes[i];
        const Plain& p = nodes[static_cast<size_t>(e.d.parent)];
        if (p.size.cx == 0 && p.size.cy == 0 && p.d.parent >= 0) continue;  // collapsed above
        LayoutInputs in = {};
        in.t = t;
        in.designPos = e.d.pos;
        in.designSize = e.d.size;
        in.parentDesignSize = p.d.size;
        in.parentSize = p.size;
        for (int k = 0; k < 4; ++k) in.bind[k] = e.d.bind[k];
        in.maxr = e.d.maxr;
        in.halg = e.d.halg;
        if (ComputeLayout(in, &e.pos, &e.size) != LayoutOutcome::kPlaced) {
            e.size = KZSize{0, 0};
            continue;
        }
        e.cached = AddPoints(p.cached, e.pos);
    }
}

void BM_FitFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Design> design = MakeDesign(n);
    std::vector<Plain> nodes(design.size());
    for (size_t i = 0; i < design.size(); ++i) {
        nodes[i] = Plain{design[i], design[i].pos, design[i].size, KZPoint{0, 0}};
    }
    int which = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FitPlain(nodes, kWindows[which]);
        benchmark::DoNotOptimize(nodes.data());
        which ^= 1;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    KeepBest(&gFigures[n].floorNs,
             ns / static_cast<double>(state.iterations()) / static_cast<double>(design.size()));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(design.size()));
}
BENCHMARK(BM_FitFloor)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFigures.empty()) return 0;
    std::printf("\nELEM_FIT per element (best of the repetitions)\n");
    std::printf("  elements   messages ns   floor ns   ratio   messages/element\n");
    for (const auto& [n, f] : gFigures) {
        std::printf("  %8d   %11.1f %10.2f %7.1f %12.1f\n", n, f.messagesNs, f.floorNs,
                    f.floorNs > 0 ? f.messagesNs / f.floorNs : 0.0, f.messagesPerElement);
    }
    const auto small = gFigures.find(1000), large = gFigures.find(100000);
    if (small != gFigures.end() && large != gFigures.end() && small->second.messagesNs > 0) {
        std::printf("  time per element, 100k over 1k: %.2f (goal: at most 1.3)\n",
                    large->second.messagesNs / small->second.messagesNs);
    }
    return 0;
}
