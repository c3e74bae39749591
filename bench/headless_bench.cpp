// The headless window system's hot paths as the library drives them:
// - the visible-region pass of a window with N environments (front to back: a rectangle
//   minus what is covered, then added to the covered area), for cascading and for tiled
//   roots, in passes per second and against N plain rectangle intersections;
// - the idle pass's two queue peeks with nothing waiting, with 1 and with 64 windows;
// - posting and pumping messages.
#include <benchmark/benchmark.h>

#include <vector>

#include "kzui/headless.h"
#include "platform/platform.h"

namespace {

std::vector<KZRect> Roots(int n, bool tiled) {
    std::vector<KZRect> out;
    for (int i = 0; i < n; ++i) {
        if (tiled) {
            int x = (i % 8) * 100, y = (i / 8) * 80;
            out.push_back({x, y, x + 120, y + 100});  // overlapping neighbours
        } else {
            out.push_back({i * 10, i * 8, i * 10 + 400, i * 8 + 300});  // a cascade
        }
    }
    return out;
}

void VisibleRegions(benchmark::State& state, bool tiled) {
    const std::vector<KZRect> roots = Roots(static_cast<int>(state.range(0)), tiled);
    for (auto _ : state) {
        KZRegion covered = PlatCreateRectRgn(0, 0, 0, 0);
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {  // front (newest) first
            KZRegion r = PlatCreateRectRgn(it->left, it->top, it->right, it->bottom);
            benchmark::DoNotOptimize(PlatCombineRgn(r, r, covered, KZ_RGN_DIFF));
            PlatCombineRgn(covered, covered, r, KZ_RGN_OR);
            PlatDeleteRegion(r);
        }
        PlatDeleteRegion(covered);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void VisibleRegionsCascade(benchmark::State& state) { VisibleRegions(state, false); }
void VisibleRegionsTiled(benchmark::State& state) { VisibleRegions(state, true); }
BENCHMARK(VisibleRegionsCascade)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(VisibleRegionsTiled)->Arg(4)->Arg(16)->Arg(64);

// The baseline: what the same pass would cost if each step were one rectangle operation.
void RectangleIntersections(benchmark::State& state) {
    const std::vector<KZRect> roots = Roots(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        KZRect acc{0, 0, 1000, 1000};
        for (const KZRect& r : roots) {
            KZRect out;
            benchmark::DoNotOptimize(PlatIntersectRect(&out, &acc, &r));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RectangleIntersections)->Arg(16);

KZWord Quiet(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

void IdlePeeks(benchmark::State& state) {
    KZHReset();
    for (int64_t i = 0; i < state.range(0); ++i) KZHCreateWindow(Quiet, 0, 0, 100, 100);
    KZHPump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlatPeekWaiting(nullptr, 0x100, 0x108));
        benchmark::DoNotOptimize(PlatPeekWaiting(nullptr, 0x200, 0x209));
    }
    KZHReset();
}
BENCHMARK(IdlePeeks)->Arg(1)->Arg(64);

void PostAndPump(benchmark::State& state) {
    KZHReset();
    KZWindow w = KZHCreateWindow(Quiet, 0, 0, 100, 100);
    KZHPump();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) KZHMouse(w, KZ_WM_MOUSEMOVE, i, i);
        benchmark::DoNotOptimize(KZHPump());
    }
    state.SetItemsProcessed(state.iterations() * 100);
    KZHReset();
}
BENCHMARK(PostAndPump);

}  // namespace

BENCHMARK_MAIN();
