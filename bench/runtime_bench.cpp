// Object runtime costs against their plain C++ counterparts, with the ratios printed at the
// end:
//   dispatch  KZInterface through three class levels that pass the message up, against a C++
//             virtual call through three overriding levels;
//   objects   KZCreateObj + KZRelease of a 160-byte body, against malloc + free of 160 bytes;
//   lists     InsertAt appending 1k, 10k and 100k items: time per item at 100k against 1k, in
//             a fresh heap and in one fragmented as a long-running host leaves it.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "kzui/kzui.h"
#include "kzui/protocol.h"
#include "runtime/locked_list.h"
#include "runtime/object.h"

constexpr uint32_t kFamHost = 200;
constexpr uint32_t kAsk = 1;  // an element-family selector answered by the bottom level

// The C++ counterpart: three overriding levels, each passing what it does not answer to the
// level above it (a direct call the compiler may inline).
struct ElemLike {
    virtual ~ElemLike() = default;
    virtual KZWord Message(uint32_t family, uint32_t selector, KZWord a, KZWord b) {
        switch (family) {
            case FAM_ELEM:
                switch (selector) {
                    case kAsk:
                        return a + 1;
                }
                break;
        }
        return b;
    }
};
struct CataLike : ElemLike {
    KZWord Message(uint32_t family, uint32_t selector, KZWord a, KZWord b) override {
        switch (family) {
            case FAM_CATA:
                switch (selector) {
                    case kAsk:
                        return a + 2;
                }
                break;
        }
        return ElemLike::Message(family, selector, a, b);
    }
};
struct HostLike : CataLike {
    KZWord Message(uint32_t family, uint32_t selector, KZWord a, KZWord b) override {
        switch (family) {
            case kFamHost:
                switch (selector) {
                    case kAsk:
                        return a + 3;
                }
                break;
        }
        return CataLike::Message(family, selector, a, b);
    }
};

struct OtherHost : CataLike {
    KZWord Message(uint32_t family, uint32_t selector, KZWord a, KZWord b) override {
        return family == kFamHost + 1 ? a + 4 : CataLike::Message(family, selector, a, b);
    }
};
volatile bool gPickOther = false;

namespace {

// ---- dispatch ----------------------------------------------------------------------------

// Three procedures shaped as the element's, the catalog's and a host widget's: one switch on
// family, then selector, everything else to the inherited procedure.
ClassDesc gElemLike, gCataLike, gHostLike;

KZWord KZ_CALL ElemLikeProc(Handle* h, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_ELEM:
            switch (selector) {
                case kAsk:
                    return a + 1;
            }
            break;
    }
    return gElemLike.inheritedProc(h, family, selector, a, b);
}

KZWord KZ_CALL CataLikeProc(Handle* h, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_CATA:
            switch (selector) {
                case kAsk:
                    return a + 2;
            }
            break;
    }
    return gCataLike.inheritedProc(h, family, selector, a, b);
}

KZWord KZ_CALL HostLikeProc(Handle* h, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case kFamHost:
            switch (selector) {
                case kAsk:
                    return a + 3;
            }
            break;
    }
    return gHostLike.inheritedProc(h, family, selector, a, b);
}

constexpr KZTypeId kElemLike = KZ_FOURCC('b', 'e', 'l', 'm');
constexpr KZTypeId kCataLike = KZ_FOURCC('b', 'c', 't', 'a');
constexpr KZTypeId kHostLike = KZ_FOURCC('b', 'h', 's', 't');
constexpr KZTypeId kBody160 = KZ_FOURCC('b', '1', '6', '0');
ClassDesc gBody160;

void BM_InterfaceThreeLevels(benchmark::State& state) {
    Handle* h = KZCreateObj(kHostLike);
    KZWord a = 0;
    for (auto _ : state) {
        a = KZInterface(h, FAM_ELEM, kAsk, a, 0);
        benchmark::DoNotOptimize(a);
    }
    KZRelease(h);
}
BENCHMARK(BM_InterfaceThreeLevels);

void BM_VirtualThreeLevels(benchmark::State& state) {
    // The object's class is chosen at run time and the hierarchy is open to other modules, so
    // the compiler cannot replace the virtual call with a guessed direct one.
    HostLike host;
    OtherHost other;
    ElemLike* object = gPickOther ? static_cast<ElemLike*>(&other) : &host;
    benchmark::DoNotOptimize(object);
    KZWord a = 0;
    for (auto _ : state) {
        a = object->Message(FAM_ELEM, kAsk, a, 0);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_VirtualThreeLevels);

// ---- objects -----------------------------------------------------------------------------

void BM_CreateRelease160(benchmark::State& state) {
    for (auto _ : state) {
        Handle* h = KZCreateObj(kBody160);
        benchmark::DoNotOptimize(h);
        KZRelease(h);
    }
}
BENCHMARK(BM_CreateRelease160);

void BM_MallocFree160(benchmark::State& state) {
    for (auto _ : state) {
        void* p = malloc(160);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}
BENCHMARK(BM_MallocFree160);

// ---- lists -------------------------------------------------------------------------------

void BM_InsertAtAppend(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        LockedList list;
        CreateList(&list);
        for (int32_t i = 0; i < n; i++) InsertAt(&list, list.count, i);
        benchmark::DoNotOptimize(list.items);
        DestroyList(&list);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertAtAppend)->Arg(1000)->Arg(10000)->Arg(100000);

// The heap as the other benchmarks leave it: a tree of 100k elements built and half of its
// leaves released again, so that bodies, child lists and the holes between them are spread
// over the heap. Made once; the tree stays to the end of the program.
void FragmentHeap() {
    static Handle* root = nullptr;
    if (root) return;
    root = KZCreateObj(TYPE_CATA);
    std::vector<Handle*> leaves;
    for (int i = 0; i < 46; i++) {
        Handle* a = KZCreateObj(TYPE_CATA);
        KZInterface(a, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(root), CATA_POS_LAST);
        KZRelease(a);
        for (int j = 0; j < 46; j++) {
            Handle* b = KZCreateObj(TYPE_CATA);
            KZInterface(b, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(a), CATA_POS_LAST);
            KZRelease(b);
            for (int k = 0; k < 46; k++) {
                Handle* leaf = KZCreateObj(TYPE_ELEM);
                KZInterface(leaf, FAM_ELEM, ELEM_ATTACH_TO, reinterpret_cast<KZWord>(b),
                            CATA_POS_LAST);
                KZRelease(leaf);
                if (k % 2) leaves.push_back(leaf);
            }
        }
    }
    for (Handle* leaf : leaves) KZInterface(leaf, FAM_ELEM, ELEM_ATTACH_TO, 0, 0);
}

// Appends in the heap the tree left behind.
void BM_InsertAtAppendFragmented(benchmark::State& state) {
    FragmentHeap();
    BM_InsertAtAppend(state);
}
BENCHMARK(BM_InsertAtAppendFragmented)->Arg(1000)->Arg(10000)->Arg(100000);

// ---- set-up and the ratios ---------------------------------------------------------------

bool RegisterClasses() {
    gElemLike = {nullptr, 0, 0, 0, 8, nullptr, nullptr, nullptr, ElemLikeProc, nullptr};
    gCataLike = {nullptr, 0, 0, 0, 8, nullptr, nullptr, nullptr, CataLikeProc, nullptr};
    gHostLike = {nullptr, 0, 0, 0, 8, nullptr, nullptr, nullptr, HostLikeProc, nullptr};
    gBody160 = {nullptr, 0,       0,       0,       static_cast<uint32_t>(160 - sizeof(Body)),
                nullptr, nullptr, nullptr, nullptr, nullptr};
    return RegisterCKZClass(kElemLike, TYPE_ROOT, &gElemLike) &&
           RegisterCKZClass(kCataLike, kElemLike, &gCataLike) &&
           RegisterCKZClass(kHostLike, kCataLike, &gHostLike) &&
           RegisterCKZClass(kBody160, TYPE_ROOT, &gBody160);
}

// Prints as usual and keeps each run's time per iteration in nanoseconds.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double scale = benchmark::GetTimeUnitMultiplier(run.time_unit);
            ns[run.benchmark_name()] = run.GetAdjustedRealTime() / scale * 1e9;
        }
    }
    std::map<std::string, double> ns;
};

void PrintRatio(const RatioReporter& r, const char* what, const char* num, const char* den,
                double numScale, double denScale, double target, bool atMost) {
    auto a = r.ns.find(num);
    auto b = r.ns.find(den);
    if (a == r.ns.end() || b == r.ns.end()) return;  // filtered out
    const double ratio = (a->second / numScale) / (b->second / denScale);
    printf("%-44s %6.2fx  (target %s %.1fx: %s)\n", what, ratio, atMost ? "at most" : "within",
           target, ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (KZInit() != 0 || !RegisterClasses()) {
        fprintf(stderr, "runtime_bench: the library did not start\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    KZUninit();

    printf("\nobject runtime ratios\n");
    PrintRatio(reporter, "KZInterface 3 levels / C++ virtual 3 levels", "BM_InterfaceThreeLevels",
               "BM_VirtualThreeLevels", 1, 1, 3.0, false);
    PrintRatio(reporter, "KZCreateObj+KZRelease / malloc+free (160 B)", "BM_CreateRelease160",
               "BM_MallocFree160", 1, 1, 1.0, true);
    PrintRatio(reporter, "InsertAt append, per item: 100k / 1k", "BM_InsertAtAppend/100000",
               "BM_InsertAtAppend/1000", 100000, 1000, 1.2, false);
    PrintRatio(reporter, "  the same in a fragmented heap", "BM_InsertAtAppendFragmented/100000",
               "BM_InsertAtAppendFragmented/1000", 100000, 1000, 1.2, false);
    printf("InsertAt append, per item: 10k / 1k          ");
    auto a = reporter.ns.find("BM_InsertAtAppend/10000");
    auto b = reporter.ns.find("BM_InsertAtAppend/1000");
    if (a != reporter.ns.end() && b != reporter.ns.end()) {
        printf("%6.2fx\n", (a->second / 10000) / (b->second / 1000));
    } else {
        printf("   n/a\n");
    }
    benchmark::Shutdown();
    return 0;
}
