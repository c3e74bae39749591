// The catalog over a generated layout: nested catalogs (fan-out 10, three levels: 1111
// elements) written as a layout file, loaded, walked in both orders, searched by name and
// bound to callbacks. Baselines: one CATA_COUNT message (what a single round trip costs) and
// a host-side recursive walk made of CATA_COUNT / CATA_GET messages; the ratios say what the
// library's walk costs per element against those.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kzui/kzui.h"

namespace {

constexpr int kFanOut = 10;
constexpr int kLevels = 3;  // below the root

inline KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }
inline Handle* H(KZWord w) { return reinterpret_cast<Handle*>(w); }

struct Library {
    Library() { KZInit(); }
    ~Library() { KZUninit(); }
};

// The layout text: catalogs down to the last level, plain elements there. Names are the
// path of indices ("n3_1_4").
void AppendLevel(std::string* text, const std::string& name, int level) {
    if (level == kLevels) {
        *text += "elem{name{" + name + "}orig{x{1}y{2}}size{x{10}y{10}}visi{2}}";
        return;
    }
    *text += "cata{elem{name{" + name + "}size{x{800}y{600}}visi{2}enab{2}}";
    for (int i = 0; i < kFanOut; ++i) AppendLevel(text, name + "_" + std::to_string(i), level + 1);
    *text += "}";
}

const char* LayoutPath() {
    static std::string path;
    if (path.empty()) {
        std::string text;
        AppendLevel(&text, "n", 0);
        path = "kz_catalog_bench.kzd";
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
    }
    return path.c_str();
}

// Loads the layout into a new root catalog; null on failure.
Handle* LoadLayout() {
    const std::string narrow = LayoutPath();
    const std::u16string wide(narrow.begin(), narrow.end());
    Handle* reader = KZCreateObj(TYPE_READER);
    char tag[1024] = {0};
    Handle* root = nullptr;
    if (KZInterface(reader, FAM_READER, READ_OPEN, 0, W(wide.c_str())) &&
        KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), W(tag)) && strcmp(tag, "cata") == 0) {
        root = KZCreateObj(TYPE_CATA);
        LoadContext context;
        memset(&context, 0, sizeof(context));
        context.namePrefixLength = -1;
        if (!KZInterface(root, FAM_ELEM, ELEM_LOAD, W(reader), W(&context))) {
            KZRelease(root);
            root = nullptr;
        }
    }
    KZRelease(reader);
    return root;
}

// The same tree built by messages, for the benchmarks that do not read files.
Handle* BuildTree(const std::string& name, int level) {
    Handle* h = KZCreateObj(level == kLevels ? TYPE_ELEM : TYPE_CATA);
    KZInterface(h, FAM_ELEM, ELEM_SET_NAME, W(name.c_str()), 0);
    if (level < kLevels) {
        for (int i = 0; i < kFanOut; ++i) {
            Handle* child = BuildTree(name + "_" + std::to_string(i), level + 1);
            KZInterface(child, FAM_ELEM, ELEM_ATTACH_TO, W(h), CATA_POS_LAST);
            KZRelease(child);
        }
    }
    return h;
}

int64_t TreeSize() {
    int64_t n = 0, level = 1;
    for (int i = 0; i <= kLevels; ++i, level *= kFanOut) n += level;
    return n;
}

KZWord KZ_CALL CountVisit(Handle*, KZWord userData) {
    ++*reinterpret_cast<int64_t*>(userData);
    return 1;
}

KZWord KZ_CALL Ignore(Handle*, KZWord, KZWord, KZWord) { return 0; }

void HostWalk(Handle* node, int64_t* visited) {
    ++*visited;
    const KZWord n = KZInterface(node, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) HostWalk(H(KZInterface(node, FAM_CATA, CATA_GET, i, 0)), visited);
}

void BM_CataCount(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    for (auto _ : state) benchmark::DoNotOptimize(KZInterface(root, FAM_CATA, CATA_COUNT, 0, 0));
    KZRelease(root);
}
BENCHMARK(BM_CataCount);

void BM_LoadLayout(benchmark::State& state) {
    Library lib;
    for (auto _ : state) {
        Handle* root = LoadLayout();
        if (!root) {
            state.SkipWithError("the layout did not load");
            break;
        }
        KZRelease(root);
    }
    state.SetItemsProcessed(state.iterations() * TreeSize());
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMicrosecond);

void BM_BuildAndRelease(benchmark::State& state) {
    Library lib;
    for (auto _ : state) KZRelease(BuildTree("n", 0));
    state.SetItemsProcessed(state.iterations() * TreeSize());
}
BENCHMARK(BM_BuildAndRelease)->Unit(benchmark::kMicrosecond);

void BM_Walk(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    int64_t visited = 0;
    WalkRequest request = {CountVisit, W(&visited)};
    const KZWord flags = state.range(0);
    for (auto _ : state) KZInterface(root, FAM_CATA, CATA_WALK, flags, W(&request));
    if (visited != state.iterations() * TreeSize()) state.SkipWithError("walk missed elements");
    state.SetItemsProcessed(state.iterations() * TreeSize());
    KZRelease(root);
}
BENCHMARK(BM_Walk)->Arg(WALK_FORWARD)->Arg(WALK_BACKWARD)->Arg(WALK_FORWARD | WALK_SUBELEMS)
    ->Unit(benchmark::kMicrosecond);

void BM_HostRecursiveWalk(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    int64_t visited = 0;
    for (auto _ : state) HostWalk(root, &visited);
    state.SetItemsProcessed(state.iterations() * TreeSize());
    KZRelease(root);
}
BENCHMARK(BM_HostRecursiveWalk)->Unit(benchmark::kMicrosecond);

void BM_FindDeepMissing(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(KZInterface(root, FAM_CATA, CATA_FIND, 1, W("absent")));
    }
    state.SetItemsProcessed(state.iterations() * (TreeSize() - 1));
    KZRelease(root);
}
BENCHMARK(BM_FindDeepMissing)->Unit(benchmark::kMicrosecond);

void BM_BindCallbacks(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    // One row per leaf of the first subtree, plus as many that match nothing.
    std::vector<std::string> names;
    for (int i = 0; i < kFanOut; ++i) {
        for (int j = 0; j < kFanOut; ++j) {
            names.push_back("n_0_" + std::to_string(i) + "_" + std::to_string(j));
            names.push_back("zz_" + std::to_string(i) + "_" + std::to_string(j));
        }
    }
    std::vector<CallbackBinding> rows;
    for (const std::string& n : names) rows.push_back(CallbackBinding{n.c_str(), Ignore, 1});
    for (auto _ : state) {
        KZInterface(root, FAM_CATA, CATA_BIND_CALLBACKS, static_cast<KZWord>(rows.size()), W(rows.data()));
    }
    state.SetItemsProcessed(state.iterations() * TreeSize());
    KZRelease(root);
}
BENCHMARK(BM_BindCallbacks)->Unit(benchmark::kMicrosecond);

void BM_CopyTree(benchmark::State& state) {
    Library lib;
    Handle* root = BuildTree("n", 0);
    for (auto _ : state) KZRelease(KZCopyObject(root));
    state.SetItemsProcessed(state.iterations() * TreeSize());
    KZRelease(root);
}
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
