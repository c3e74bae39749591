// Loading a generated layout of 1k, 10k and 100k elements side by side with three JSON
// parsers building a DOM of the same tree from the same-shaped JSON file. Every program
// reads its file as part of the timed step: the layout through a reader, its first tag and a
// root catalog's ELEM_LOAD, and again through KZCreateEnv into an environment of a headless
// window (with a canvas that accepts everything); the JSON file through simdjson (its reusable parser, loading the
// file itself), RapidJSON and nlohmann::json (the file read into memory, then parsed).
// Releasing the tree or the document is not timed. The summary gives elements per second
// and the layout's rate over each peer's (the goal: at least simdjson's, at least 1.5 times
// RapidJSON's, at 10k and 100k).
//
// The tree is the catalog benchmark's: a root, a catalogs below it, a * a catalogs below
// those and the rest as leaves, a the cube root of the size. In the layout an element is an
// entry tagged by its type with its attribute block; in JSON it is an object with one member
// named by its type, whose value holds the attributes and, for a catalog, its children.
#include <benchmark/benchmark.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <simdjson.h>

#include "kzui/headless.h"
#include "kzui/kzui.h"
#include "layout_load.h"
#include "reader_walk.h"

namespace {

using kzbench::Clock;
using kzbench::Seconds;

// ---- the tree in both forms -------------------------------------------------------------

struct Attributes {
    std::string name;
    int ox, oy;  // no origin entry when both are 0
    int sx, sy;
    int visi, enab;  // no entry when 0
    bool bind;       // left and right anchors
};

// Writes one form of the tree: the layout text or the JSON text.
class Writer {
public:
    explicit Writer(bool json) : json_(json) {}
    std::string text;

    void Open(const char* type, const Attributes& a, bool catalog) {
        if (json_) {
            Separator();
            text += "{\"";
            text += type;
            text += "\":{";
        } else {
            text += type;
            text += "{";
            if (catalog) text += "elem{";
        }
        first_ = true;
        Str("name", a.name);
        if (a.ox || a.oy) Pair("orig", "x", a.ox, "y", a.oy);
        Pair("size", "x", a.sx, "y", a.sy);
        if (a.visi) Int("visi", a.visi);
        if (a.enab) Int("enab", a.enab);
        if (a.bind) Pair("bind", "left", 1, "righ", 1);
        if (catalog) {
            text += json_ ? ",\"children\":[" : "}";
            first_ = true;
        } else {
            Close(false);
        }
    }
    void Close(bool catalog) {
        if (json_) text += catalog ? "]}}" : "}}";
        else text += "}";
        first_ = false;
    }

private:
    void Separator() {
        if (json_ && !first_) text += ",";
        first_ = false;
    }
    void Key(const char* key) {
        Separator();
        if (json_) {
            text += "\"";
            text += key;
            text += "\":";
        } else {
            text += key;
        }
    }
    void Str(const char* key, const std::string& v) {
        Key(key);
        text += json_ ? "\"" + v + "\"" : "{" + v + "}";
    }
    void Int(const char* key, int v) {
        Key(key);
        text += json_ ? std::to_string(v) : "{" + std::to_string(v) + "}";
    }
    void Pair(const char* key, const char* k1, int v1, const char* k2, int v2) {
        Key(key);
        text += "{";
        first_ = true;
        Int(k1, v1);
        Int(k2, v2);
        text += "}";
        first_ = false;
    }

    bool json_;
    bool first_ = true;
};

void WriteTree(Writer& w, int n) {
    int a = static_cast<int>(lround(cbrt(static_cast<double>(n))));
    if (a < 1) a = 1;
    const int leaves = n - 1 - a - a * a;
    const int inner = a * a;
    w.Open("cata", {"root", 0, 0, 1024, 768, 2, 2, false}, true);
    for (int i = 0; i < a; ++i) {
        w.Open("cata", {"c" + std::to_string(i), 4, 4, 1000, 700, 2, 0, false}, true);
        for (int j = 0; j < a; ++j) {
            const int q = i * a + j;
            w.Open("cata",
                   {"c" + std::to_string(i) + "_" + std::to_string(j), 2, 2, 900, 600, 2, 0, true},
                   true);
            for (int k = q; k < leaves; k += inner)
                w.Open("elem", {"e" + std::to_string(k), 10, 20, 80, 24, 2, 2, false}, false);
            w.Close(true);
        }
        w.Close(true);
    }
    w.Close(true);
}

struct Files {
    std::string layout, json;
    size_t layoutBytes = 0, jsonBytes = 0;
};

std::map<int, Files> gFiles;

std::string TempPath(const std::string& name) {
    std::error_code ignored;
    return (std::filesystem::temp_directory_path(ignored) / name).string();
}

size_t WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    const size_t n = fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return n;
}

const Files& FilesFor(int n) {
    auto it = gFiles.find(n);
    if (it != gFiles.end()) return it->second;
    Files f;
    Writer layout(false), json(true);
    WriteTree(layout, n);
    WriteTree(json, n);
    f.layout = TempPath("kz_peers_" + std::to_string(n) + ".kzd");
    f.json = TempPath("kz_peers_" + std::to_string(n) + ".json");
    f.layoutBytes = WriteFile(f.layout, layout.text);
    f.jsonBytes = WriteFile(f.json, json.text);
    return gFiles.emplace(n, f).first->second;
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        fseek(f, 0, SEEK_END);
        const long size = ftell(f);
        fseek(f, 0, SEEK_SET);
        if (size > 0) {
            text.resize(static_cast<size_t>(size));
            text.resize(fread(&text[0], 1, text.size(), f));
        }
        fclose(f);
    }
    return text;
}

// ---- counting what was built, once per size, outside the timing -------------------------

// Elements of the JSON tree: every object member named "cata" or "elem" whose value holds
// a "name", wherever it lies.
int64_t CountRapid(const rapidjson::Value& v) {
    int64_t n = 0;
    if (v.IsObject()) {
        for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
            const std::string key = m->name.GetString();
            if ((key == "cata" || key == "elem") && m->value.IsObject() &&
                m->value.HasMember("name"))
                ++n;
            n += CountRapid(m->value);
        }
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) n += CountRapid(e);
    }
    return n;
}

int64_t CountSimd(simdjson::dom::element v) {
    int64_t n = 0;
    if (v.is_object()) {
        for (auto field : simdjson::dom::object(v)) {
            if ((field.key == "cata" || field.key == "elem") && field.value.is_object() &&
                !field.value["name"].error())
                ++n;
            n += CountSimd(field.value);
        }
    } else if (v.is_array()) {
        for (auto e : simdjson::dom::array(v)) n += CountSimd(e);
    }
    return n;
}

int64_t CountNlohmann(const nlohmann::json& v) {
    int64_t n = 0;
    if (v.is_object()) {
        for (auto m = v.begin(); m != v.end(); ++m) {
            if ((m.key() == "cata" || m.key() == "elem") && m.value().is_object() &&
                m.value().contains("name"))
                ++n;
            n += CountNlohmann(m.value());
        }
    } else if (v.is_array()) {
        for (const auto& e : v) n += CountNlohmann(e);
    }
    return n;
}

// ---- the contenders ---------------------------------------------------------------------

// Best seconds per load of each contender at each size, over the repetitions.
std::map<std::string, std::map<int, double>> gBest;

void Finish(benchmark::State& state, const char* who, int n, double total, size_t bytes) {
    if (state.iterations() == 0) return;
    const double per = total / static_cast<double>(state.iterations());
    double& slot = gBest[who][n];
    if (slot == 0 || per < slot) slot = per;
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// Times one load per iteration: load answers the seconds its timed part took, or a negative
// value when it failed.
template <typename Load>
void TimeLoads(benchmark::State& state, const char* who, int n, size_t bytes, Load load) {
    double total = 0;
    for (auto _ : state) {
        const double s = load();
        if (s < 0) {
            state.SkipWithError("a load failed");
            break;
        }
        state.SetIterationTime(s);
        total += s;
    }
    Finish(state, who, n, total, bytes);
}

void BM_Layout(benchmark::State& state) {
    KZInit();
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    Handle* check = kzbench::LoadLayout(f.layout);
    const bool whole = check && kzbench::CountElements(check) == n;
    KZRelease(check);
    if (whole) {
        TimeLoads(state, "kzui", n, f.layoutBytes, [&] {
            const auto start = Clock::now();
            Handle* root = kzbench::LoadLayout(f.layout);
            const double s = Seconds(start);
            KZRelease(root);
            return root ? s : -1;
        });
    } else {
        state.SkipWithError("the layout did not load whole");
    }
    KZUninit();
}

// ---- KZCreateEnv: the same layout loaded into an environment of a window ------------------

ClassDesc gCanvasDesc = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr};

KZWord KZ_CALL CanvasProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_BASE &&
        (selector == CANVAS_ADD || selector == CANVAS_DRAW || selector == CANVAS_LOAD)) {
        return 1;
    }
    return gCanvasDesc.inheritedProc(self, family, selector, a, b);
}

KZWord KZ_CALL WindowProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return KZHDefWindowProc(w, msg, wParam, lParam);
}

void BM_CreateEnv(benchmark::State& state) {
    KZInit();
    gCanvasDesc.messageProc = CanvasProc;
    RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &gCanvasDesc);
    KZWindow window = KZHCreateWindow(WindowProc, 0, 0, 1024, 768);
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    const std::string base = f.layout.substr(0, f.layout.size() - 4);  // without ".kzd"
    const std::u16string wide(base.begin(), base.end());
    const KZWChar* path = reinterpret_cast<const KZWChar*>(wide.c_str());
    Handle* check = KZCreateEnv(window, path);
    Handle* root =
        check ? reinterpret_cast<Handle*>(KZInterface(check, FAM_BASE, ENV_ROOT, 0, 0)) : nullptr;
    const bool whole = root && kzbench::CountElements(root) == n;
    KZRelease(check);
    if (whole) {
        TimeLoads(state, "KZCreateEnv", n, f.layoutBytes, [&] {
            const auto start = Clock::now();
            Handle* env = KZCreateEnv(window, path);
            const double s = Seconds(start);
            KZRelease(env);
            return env ? s : -1;
        });
    } else {
        state.SkipWithError("the layout did not load whole into an environment");
    }
    KZHDestroyWindow(window);
    KZUninit();
}

// The layout read through the reader alone, with the messages the loading code sends and
// nothing created: the reader's part of BM_Layout.
void BM_ReaderAlone(benchmark::State& state) {
    KZInit();
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    const std::u16string wide(f.layout.begin(), f.layout.end());
    long sink = 0;
    TimeLoads(state, "reader", n, f.layoutBytes, [&] {
        const auto start = Clock::now();
        const bool ok = kzbench::WalkLayout(wide.c_str(), &sink);
        const double s = Seconds(start);
        return ok ? s : -1;
    });
    benchmark::DoNotOptimize(sink);
    KZUninit();
}

void BM_Simdjson(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    simdjson::dom::parser parser;
    simdjson::dom::element doc;
    if (parser.load(f.json).get(doc) || CountSimd(doc) != n) {
        state.SkipWithError("simdjson did not read the tree whole");
        return;
    }
    TimeLoads(state, "simdjson", n, f.jsonBytes, [&] {
        const auto start = Clock::now();
        const bool ok = parser.load(f.json).get(doc) == simdjson::SUCCESS;
        const double s = Seconds(start);
        return ok ? s : -1;
    });
}

void BM_RapidJSON(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    {
        rapidjson::Document d;
        const std::string text = ReadWhole(f.json);
        d.Parse(text.data(), text.size());
        if (d.HasParseError() || CountRapid(d) != n) {
            state.SkipWithError("RapidJSON did not read the tree whole");
            return;
        }
    }
    TimeLoads(state, "RapidJSON", n, f.jsonBytes, [&] {
        const auto start = Clock::now();
        auto* d = new rapidjson::Document;
        {
            const std::string text = ReadWhole(f.json);
            d->Parse(text.data(), text.size());
        }
        const double s = Seconds(start);
        const bool ok = !d->HasParseError();
        delete d;
        return ok ? s : -1;
    });
}

void BM_Nlohmann(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Files& f = FilesFor(n);
    {
        const nlohmann::json j = nlohmann::json::parse(ReadWhole(f.json), nullptr, false);
        if (j.is_discarded() || CountNlohmann(j) != n) {
            state.SkipWithError("nlohmann::json did not read the tree whole");
            return;
        }
    }
    TimeLoads(state, "nlohmann", n, f.jsonBytes, [&] {
        const auto start = Clock::now();
        auto* j = new nlohmann::json(nlohmann::json::parse(ReadWhole(f.json), nullptr, false));
        const double s = Seconds(start);
        const bool ok = !j->is_discarded();
        delete j;
        return ok ? s : -1;
    });
}

#define KZ_SIZES                        \
    ->Arg(1000)                         \
        ->Arg(10000)                    \
        ->Arg(100000)                   \
        ->Unit(benchmark::kMillisecond) \
        ->Repetitions(3)                \
        ->UseManualTime()
BENCHMARK(BM_Layout) KZ_SIZES;
BENCHMARK(BM_CreateEnv) KZ_SIZES;
BENCHMARK(BM_ReaderAlone) KZ_SIZES;
BENCHMARK(BM_Simdjson) KZ_SIZES;
BENCHMARK(BM_RapidJSON) KZ_SIZES;
BENCHMARK(BM_Nlohmann) KZ_SIZES;

void PrintSummary() {
    if (gBest.empty()) return;
    const int sizes[] = {1000, 10000, 100000};
    auto rate = [](const std::string& who, int n) {
        auto it = gBest.find(who);
        if (it == gBest.end()) return 0.0;
        auto x = it->second.find(n);
        return x == it->second.end() || x->second <= 0 ? 0.0 : n / x->second;
    };
    std::printf("\nLoading the same tree, file read included (best of the repetitions)\n");
    std::printf("  %-10s", "elem/s");
    for (int n : sizes) std::printf(" %12dk", n / 1000);
    std::printf("\n");
    const char* who[] = {"kzui", "simdjson", "RapidJSON", "nlohmann"};
    for (const char* w : who) {
        std::printf("  %-10s", w);
        for (int n : sizes) std::printf(" %13.3g", rate(w, n));
        std::printf("\n");
    }
    std::printf("  %-10s", "reader");
    for (int n : sizes) std::printf(" %13.3g", rate("reader", n));
    std::printf("   (the reader alone: its part of the kzui figure)\n");
    std::printf("  %-10s", "KZCreateEnv");
    for (int n : sizes) std::printf(" %13.3g", rate("KZCreateEnv", n));
    std::printf("   (the same layout into an environment)\n");
    for (const char* mine : {"kzui", "KZCreateEnv"}) {
        std::printf("  %s over each%s\n", mine,
                    strcmp(mine, "kzui") == 0
                        ? " (goal at 10k and 100k: simdjson >= 1, RapidJSON >= 1.5)"
                        : "");
        for (int i = 1; i < 4; ++i) {
            std::printf("  %-10s", who[i]);
            for (int n : sizes) {
                const double peer = rate(who[i], n);
                std::printf(" %13.2f", peer > 0 ? rate(mine, n) / peer : 0.0);
            }
            std::printf("\n");
        }
    }
    for (const auto& e : gFiles)
        std::printf("  %dk elements: layout %zu bytes, JSON %zu bytes\n", e.first / 1000,
                    e.second.layoutBytes, e.second.jsonBytes);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    for (const auto& e : gFiles) {
        remove(e.second.layout.c_str());
        remove(e.second.json.c_str());
    }
    return 0;
}
