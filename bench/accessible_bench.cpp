// The accessible tree of the widget library over layouts of n widgets: groups (catalogs) of
// 100 check boxes and buttons, on the headless platform.
//   Tree/n: the whole tree (KZWAccessibleTree), every object described, as a host's test or a
//     first walk of a reader reads it;
//   Child/n: one object's child (KZWAccessibleChild of a group, the middle one) and its
//     description (KZWAccessibleOf), as a reader asks for one child: bounded by the group's
//     size, the same for every n;
//   FlatChild/n: the same in one catalog of n widgets: bounded by the siblings, which here are
//     the whole tree.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "kzui/headless.h"
#include "kzui/widgets.h"
#include "text.h"

namespace {

std::string Layout(int n, int fanout) {
    std::string kzd = "cata { elem { size { x { 1000 } y { 1000 } } }\n";
    for (int g = 0; g * fanout < n; ++g) {
        kzd += " cata { elem { name { g" + std::to_string(g) + " } size { x { 1000 } y { 1000 } } }\n";
        for (int i = 0; i < fanout && g * fanout + i < n; ++i) {
            const std::string at = " orig { x { " + std::to_string(i % 10 * 90) + " } y { " +
                                   std::to_string(i / 10 * 30) + " } } size { x { 80 } y { 24 } }";
            kzd += i % 2 ? "  chkb { text { \"Box " + std::to_string(i) + "\" } elem {" + at + " } }\n"
                         : "  butn { text { \"&Go " + std::to_string(i) + "\" } elem {" + at + " } }\n";
        }
        kzd += " }\n";
    }
    return kzd + "}\n";
}

struct Fixture {
    KZWFrame* frame = nullptr;
    std::string base;
    Fixture(int n, int fanout, const char* name) : base(name) {
        const std::string path = base + ".kzd";
        const std::string kzd = Layout(n, fanout);
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return;
        fwrite(kzd.data(), 1, kzd.size(), f);
        fclose(f);
        KZWInit();
        frame = KZWCreateWindow(kzw::Widen(base).c_str(), nullptr, 1000, 1000);
        KZHPump();
    }
    ~Fixture() {
        if (frame) KZWDestroyWindow(frame);
        KZWUninit();
        remove((base + ".kzd").c_str());
    }
};

void Tree(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture fixture(n, 100, "accessible_bench_tree");
    if (!fixture.frame) {
        state.SkipWithError(KZWLastError());
        return;
    }
    Handle* env = KZWFrameEnvironment(fixture.frame);
    std::vector<KZWAccessibleInfo> out(static_cast<size_t>(n + n / 100 + 1));
    for (auto _ : state) {
        const int32_t count = KZWAccessibleTree(env, out.data(), static_cast<int32_t>(out.size()));
        benchmark::DoNotOptimize(count);
    }
    state.counters["objects"] = static_cast<double>(KZWAccessibleTree(env, nullptr, 0));
}

void ChildOf(benchmark::State& state, int fanout, const char* base) {
    const int n = static_cast<int>(state.range(0));
    Fixture fixture(n, fanout, base);
    if (!fixture.frame) {
        state.SkipWithError(KZWLastError());
        return;
    }
    Handle* group = KZWFind(fixture.frame, "g0");
    const int32_t middle = (fanout < n ? fanout : n) / 2;
    KZWAccessibleInfo info;
    for (auto _ : state) {
        Handle* child = nullptr;
        int32_t row = -1;
        KZWAccessibleChild(group, -1, middle, &child, &row);
        KZWAccessibleOf(child, row, &info);
        benchmark::DoNotOptimize(info.state);
    }
}

void Child(benchmark::State& state) { ChildOf(state, 100, "accessible_bench_child"); }
void FlatChild(benchmark::State& state) {
    ChildOf(state, static_cast<int>(state.range(0)), "accessible_bench_flat");
}

BENCHMARK(Tree)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Child)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlatChild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
