// Reading a 10 MB layout file through the description reader, in MB/s of file bytes, against
// a memchr scan for '}' over the same bytes in memory. The layout is generated with the
// token mix of real files: nested catalogs, element attribute blocks with integers,
// strings, points and rectangles, unknown attributes and whole widget blocks that the walk
// skips, indentation and line breaks that the filter drops. The walk is the one the loading
// code makes: child tags of 4 characters, attribute keys through a 12-row key table.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <string>

#include "kzui/kzui.h"
#include "reader_walk.h"

namespace {

void Indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

void Element(std::string& out, int depth, int n) {
    Indent(out, depth);
    out += "elem {\n";
    Indent(out, depth + 1);
    out += "name { \"item " + std::to_string(n) + "\" }\n";
    Indent(out, depth + 1);
    out += "orig { x { " + std::to_string(n % 640) + " } y { " + std::to_string(n % 480) + " } }\n";
    Indent(out, depth + 1);
    out += "size { x { 80 } y { 24 } }\n";
    Indent(out, depth + 1);
    out += "bind { left { 1 } top { 1 } righ { 0 } bott { 0 } }\n";
    Indent(out, depth + 1);
    out += "enab { 2 }\n";
    Indent(out, depth + 1);
    out += "visi { " + std::to_string(n % 3) + " }\n";
    if (n % 4 == 0) {
        Indent(out, depth + 1);
        out += "tooltip { \"Press to apply the change\" }\n";  // an unknown key: skipped
    }
    Indent(out, depth);
    out += "}\n";
}

void Catalog(std::string& out, int depth, int& n, size_t target) {
    Element(out, depth, n++);
    while (out.size() < target) {
        const int kind = n % 10;
        if (kind == 9 && depth < 4) {
            Indent(out, depth);
            out += "cata {\n";
            Catalog(out, depth + 1, n, out.size() + 4000);
            Indent(out, depth);
            out += "}\n";
        } else if (kind == 7) {
            // A host widget's own block: read by nobody here, skipped whole.
            Indent(out, depth);
            out += "imag { data { 0a 1b 2c 3d \\} 4e 5f { 60 71 } 82 93 a4 b5 c6 d7 e8 f9 } }\n";
        } else {
            Indent(out, depth);
            out += "butn {\n";
            Element(out, depth + 1, n++);
            Indent(out, depth);
            out += "}\n";
        }
        ++n;
    }
}

const std::string& Layout() {
    static const std::string text = [] {
        std::string out = "cata {\n";
        int n = 0;
        Catalog(out, 1, n, 10u * 1000u * 1000u);
        out += "}\n";
        return out;
    }();
    return text;
}

const std::string& LayoutFile() {
    static const std::string p =
        (std::filesystem::temp_directory_path() / "kz_reader_bench.kzd").string();
    return p;
}

const std::u16string& LayoutPath() {
    static const std::u16string path = [] {
        FILE* f = fopen(LayoutFile().c_str(), "wb");
        if (f) {
            fwrite(Layout().data(), 1, Layout().size(), f);
            fclose(f);
        }
        return std::u16string(LayoutFile().begin(), LayoutFile().end());
    }();
    return path;
}

void BM_ReaderLayout(benchmark::State& state) {
    KZInit();
    const std::u16string& path = LayoutPath();
    long sink = 0;
    for (auto _ : state) {
        const bool ok = kzbench::WalkLayout(path.c_str(), &sink);
        if (!ok) {
            state.SkipWithError("the layout did not read");
            break;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Layout().size()));
    KZUninit();
}
BENCHMARK(BM_ReaderLayout)->Unit(benchmark::kMillisecond);

void BM_MemchrBraces(benchmark::State& state) {
    const std::string& text = Layout();
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        long count = 0;
        while ((p = static_cast<const char*>(memchr(p, '}', static_cast<size_t>(end - p))))) {
            ++count;
            ++p;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MemchrBraces)->Unit(benchmark::kMillisecond);

// Prints as the console does and keeps each benchmark's bytes per second for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reader = reporter.rates["BM_ReaderLayout"];
    const double scan = reporter.rates["BM_MemchrBraces"];
    if (reader > 0 && scan > 0) {
        printf("reader: %.0f MB/s, memchr scan: %.0f MB/s, ratio 1/%.1f (target 1/10 or better)\n",
               reader / 1e6, scan / 1e6, scan / reader);
    }
    std::error_code ec;
    std::filesystem::remove(LayoutFile(), ec);
    benchmark::Shutdown();
    return 0;
}
