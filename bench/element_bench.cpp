// The element's hot paths: a notification from mouse routing (forwarded to the callback), a
// notification that moves a flag bit (with its state hook), a hover change through the
// slots, and a show / hide cascade over a tree. The plain getter is the baseline: the ratios
// say what each step costs in message round trips.
#include <benchmark/benchmark.h>

#include "kzui/kzui.h"

namespace {

// A widget that lists sub-elements, so that cascades have a tree to walk.
constexpr int kFanOut = 10;
struct TreeData {
    int32_t count;
    Handle* subs[kFanOut];
};
ClassDesc gTreeDesc;
const KZTypeId kTreeType = KZ_FOURCC('b', 't', 'r', 'e');

KZWord KZ_CALL TreeProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_ELEM) {
        auto* d = static_cast<TreeData*>(CKZGetObjDataC(&gTreeDesc, self));
        if (selector == ELEM_COUNT_SUBELEMS) return d->count;
        if (selector == ELEM_GET_SUBELEM)
            return (a >= 0 && a < d->count) ? reinterpret_cast<KZWord>(d->subs[a]) : 0;
    }
    return gTreeDesc.inheritedProc(self, family, selector, a, b);
}
KZWord KZ_CALL TreeInit(Handle* self) {
    static_cast<TreeData*>(CKZGetObjDataC(&gTreeDesc, self))->count = 0;
    return 1;
}
KZWord KZ_CALL TreeFinish(Handle* self) {
    auto* d = static_cast<TreeData*>(CKZGetObjDataC(&gTreeDesc, self));
    for (int i = 0; i < d->count; ++i) KZRelease(d->subs[i]);
    d->count = 0;
    return 1;
}

KZWord KZ_CALL Ignore(Handle*, KZWord, KZWord, KZWord) { return 0; }

struct Library {
    Library() {
        KZInit();
        gTreeDesc = ClassDesc{nullptr,  0,          0,       0,        sizeof(TreeData),
                              TreeInit, TreeFinish, nullptr, TreeProc, nullptr};
        RegisterCKZClass(kTreeType, TYPE_ELEM, &gTreeDesc);
    }
    ~Library() {
        UnregisterCKZClass(kTreeType);
        KZUninit();
    }
};

Handle* MakeTree(int depth) {
    Handle* h = KZCreateObj(kTreeType);
    if (depth > 0) {
        auto* d = static_cast<TreeData*>(CKZGetObjDataC(&gTreeDesc, h));
        for (int i = 0; i < kFanOut; ++i) d->subs[d->count++] = MakeTree(depth - 1);
    }
    return h;
}

void BM_GetFlags(benchmark::State& state) {
    Library lib;
    Handle* e = KZCreateObj(TYPE_ELEM);
    for (auto _ : state) benchmark::DoNotOptimize(KZInterface(e, FAM_ELEM, ELEM_GET_FLAGS, 0, 0));
    KZRelease(e);
}
BENCHMARK(BM_GetFlags);

void BM_NotifyMouseMove(benchmark::State& state) {
    Library lib;
    Handle* e = KZCreateObj(TYPE_ELEM);
    KZInterface(e, FAM_ELEM, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(Ignore), 0);
    KZPoint at{5, 5};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            KZInterface(e, FAM_ELEM, ELEM_NOTIFY, EV_MOUSE_MOVE, reinterpret_cast<KZWord>(&at)));
    }
    KZRelease(e);
}
BENCHMARK(BM_NotifyMouseMove);

void BM_NotifyPress(benchmark::State& state) {
    Library lib;
    Handle* e = KZCreateObj(TYPE_ELEM);
    KZInterface(e, FAM_ELEM, ELEM_SET_CALLBACK, reinterpret_cast<KZWord>(Ignore), 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(KZInterface(e, FAM_ELEM, ELEM_NOTIFY, EV_LBUTTON_DOWN, 0));
    }
    KZRelease(e);
}
BENCHMARK(BM_NotifyPress);

void BM_HoverMoves(benchmark::State& state) {
    Library lib;
    Handle* a = KZCreateObj(TYPE_ELEM);
    Handle* b = KZCreateObj(TYPE_ELEM);
    bool toA = true;
    for (auto _ : state) {
        KZUISetGValue(GV_HOVER, reinterpret_cast<KZWord>(toA ? a : b));
        toA = !toA;
    }
    KZUISetGValue(GV_HOVER, 0);
    KZRelease(a);
    KZRelease(b);
}
BENCHMARK(BM_HoverMoves);

// One show and one hide of a root over 10 + 100 + 1000 elements; the counter gives the cost
// per element switched.
void BM_ShowHideCascade(benchmark::State& state) {
    Library lib;
    Handle* root = MakeTree(3);
    for (auto _ : state) {
        KZInterface(root, FAM_ELEM, ELEM_SHOW, 1, 0);
        KZInterface(root, FAM_ELEM, ELEM_SHOW, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * 2 * 1111);
    KZRelease(root);
}
BENCHMARK(BM_ShowHideCascade);

}  // namespace

BENCHMARK_MAIN();
