// The widget library over generated layouts of 1,000 to 100,000 labels nested in catalogs
// (blocks of 10 x 10 labels, ten blocks to a group, groups stacked down a root fitted at
// scale 1 to a 1000 x 600 window, so a few hundred labels are in view whatever the size):
//   SecondFrame: one label in view gets a new text and the window paints what that
//     invalidated, through the headless kit's WM_PAINT and the three core calls, as a frame
//     of an application does after a change;
//   FirstFrame: KZWCreateWindow (load, looks, fit) and the first paint of the whole window.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <string>

#include "kzui/headless.h"
#include "canvas.h"
#include "kzui/widgets.h"
#include "text.h"

namespace {

constexpr int kWidth = 1000, kHeight = 600;

// Writes the layout of n labels; answers its path without ".kzd".
std::string WriteLayout(int n) {
    const std::string base = "widgets_bench_" + std::to_string(n);
    std::string text = "cata { elem { size { x { 1000 } y { 600 } } }\n";
    const int perBlock = 100, perGroup = 1000;
    for (int g = 0; g * perGroup < n; ++g) {
        text += "cata { elem { orig { y { " + std::to_string(g * 2000) +
                " } } size { x { 1000 } y { 2000 } } }\n";
        for (int b = 0; b < 10 && g * perGroup + b * perBlock < n; ++b) {
            text += " cata { elem { orig { y { " + std::to_string(b * 200) +
                    " } } size { x { 1000 } y { 200 } } }\n";
            for (int i = 0; i < perBlock && g * perGroup + b * perBlock + i < n; ++i) {
                const int k = g * perGroup + b * perBlock + i;
                text += "  labl { text { \"Label " + std::to_string(k) + "\" } name { l" +
                        std::to_string(k) + " } orig { x { " + std::to_string((i % 10) * 100) +
                        " } y { " + std::to_string((i / 10) * 20) +
                        " } } size { x { 100 } y { 20 } } }\n";
            }
            text += " }\n";
        }
        text += "}\n";
    }
    text += "}\n";
    FILE* f = fopen((base + ".kzd").c_str(), "wb");
    if (f) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return base;
}

void SecondFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KZWInit();
    const std::string base = WriteLayout(n);
    KZWFrame* frame = KZWCreateWindow(kzw::Widen(base).c_str(), nullptr, kWidth, kHeight);
    if (!frame) {
        state.SkipWithError(KZWLastError());
        KZWUninit();
        return;
    }
    KZHPump();  // the first frame
    Handle* label = KZWFind(frame, "l55");
    int flip = 0;
    for (auto _ : state) {
        KZWSetText(label, (flip ^= 1) ? "Changed" : "Label 55");
        KZHPump();
    }
    // What the last of those paints drew: the label's text alone, not the tree.
    Handle* canvas = reinterpret_cast<Handle*>(
        KZInterface(KZWFrameEnvironment(frame), FAM_BASE, ENV_GET_CANVAS, 0, 0));
    state.counters["drawn"] = kzw::CanvasLastDrawn(canvas);
    state.counters["drawables"] = kzw::CanvasDrawableCount(canvas);
    KZWDestroyWindow(frame);
    KZWUninit();
    remove((base + ".kzd").c_str());
}

void FirstFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    KZWInit();
    const std::string base = WriteLayout(n);
    const auto wide = kzw::Widen(base);
    for (auto _ : state) {
        KZWFrame* frame = KZWCreateWindow(wide.c_str(), nullptr, kWidth, kHeight);
        KZHPump();
        state.PauseTiming();
        KZWDestroyWindow(frame);
        KZHPump();
        state.ResumeTiming();
    }
    KZWUninit();
    remove((base + ".kzd").c_str());
}

}  // namespace

BENCHMARK(SecondFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
