// The text field of the widget library, through the window helper as a user's keys reach it,
// each key followed by the paint it asks for (the headless kit's WM_PAINT, the three core
// calls, the canvas drawing the field):
//   KeyToFrame/1000: one key (a character typed, then a Backspace, in turn) into a field of
//     1,000 characters, caret at the end (0) or in the middle (1), and the repainted field;
//   TypeLong: 100,000 characters typed key by key; the counters are the time per key (with
//     its paint) over the first and the last 1,000 keys, and their ratio.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>
#include <string>

#include "kzui/headless.h"
#include "kzui/widgets.h"
#include "text.h"

namespace {

const char kLayout[] =
    "cata { elem { size { x { 640 } y { 80 } } }\n"
    "  edit { name { f } orig { x { 10 } y { 20 } } size { x { 600 } y { 28 } } } }\n";

KZWFrame* OpenField(const char* base) {
    std::string path = std::string(base) + ".kzd";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    fwrite(kLayout, 1, sizeof(kLayout) - 1, f);
    fclose(f);
    KZWInit();
    KZWFrame* frame = KZWCreateWindow(kzw::Widen(base).c_str(), nullptr, 640, 80);
    KZHPump();
    return frame;
}

void Close(KZWFrame* frame, const char* base) {
    KZWDestroyWindow(frame);
    KZWUninit();
    remove((std::string(base) + ".kzd").c_str());
}

void KeyToFrame(benchmark::State& state) {
    KZWFrame* frame = OpenField("textfield_bench_key");
    if (!frame) {
        state.SkipWithError(KZWLastError());
        return;
    }
    KZWindow window = KZWFrameWindow(frame);
    Handle* field = KZWFind(frame, "f");
    std::string text;
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + i % 26);
    KZWSetText(field, text.c_str());
    if (state.range(0) == 1) KZWSetSelection(field, 500, 500);
    KZHPump();
    int flip = 0;
    for (auto _ : state) {
        if ((flip ^= 1)) KZWWindowMessage(window, KZ_WM_CHAR, 'x', 1, nullptr);
        else KZWWindowMessage(window, KZ_WM_KEYDOWN, 0x08, 1, nullptr);
        KZHPump();
    }
    Close(frame, "textfield_bench_key");
}

void TypeLong(benchmark::State& state) {
    for (auto _ : state) {
        KZWFrame* frame = OpenField("textfield_bench_long");
        if (!frame) {
            state.SkipWithError(KZWLastError());
            return;
        }
        KZWindow window = KZWFrameWindow(frame);
        const int total = 100000, sample = 1000;
        double first = 0, last = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < total; ++i) {
            if (i == sample) {
                first = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            }
            if (i == total - sample) start = std::chrono::steady_clock::now();
            KZWWindowMessage(window, KZ_WM_CHAR, static_cast<uintptr_t>('a' + i % 26), 1, nullptr);
            KZHPump();
        }
        last = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        state.counters["first_us_per_key"] = first / sample;
        state.counters["last_us_per_key"] = last / sample;
        state.counters["last_over_first"] = last / first;
        char probe[8];
        state.counters["length"] = KZWGetText(KZWFind(frame, "f"), probe, sizeof(probe));
        Close(frame, "textfield_bench_long");
    }
}

}  // namespace

BENCHMARK(KeyToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TypeLong)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
