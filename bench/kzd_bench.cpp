// The layout tool on big texts: check's findings (the load, every warning with its line and
// column) and the language server's diagnostics (the same, as UTF-16 ranges in JSON), for a
// layout whose every element holds a misspelt key against one of the same size that loads
// cleanly. Positions come from one line index per text, so the warnings cost their number,
// and the goal is that a text full of them checks in about the time of a clean one.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <chrono>
#include <map>
#include <string>

#include "commands.h"
#ifdef KZD_LSP
#include "lsp.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// n elements, one a line; each holds "visi", or a key of the same length that check reports
// as skipped: every other one the misspelt "vizi" (with the key it meant), the others one of
// a hundred keys near none.
std::string Layout(int n, bool warnings) {
    std::string text = "cata {\n  elem { name { main } }\n";
    for (int i = 0; i < n; ++i) {
        char key[8];
        snprintf(key, sizeof(key), "zq%02d", i % 100);
        text += std::string("  elem { ") + (!warnings ? "visi" : i % 2 ? key : "vizi") + " { 1 } }\n";
    }
    return text + "}\n";
}

std::map<std::string, std::map<int, double>> gSeconds;  // best seconds of each case at each n

void Keep(const std::string& name, int n, double seconds) {
    double& best = gSeconds[name][n];
    if (best == 0 || seconds < best) best = seconds;
}

void BM_Check(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool warnings = state.range(1) != 0;
    const std::string text = Layout(n, warnings);
    for (auto _ : state) {
        std::vector<kzd::Diagnostic> found;
        std::string problem;
        const auto start = Clock::now();
        const bool ok = kzd::CheckText(text, {}, &found, &problem);
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (!ok || found.size() != (warnings ? static_cast<size_t>(n) : 0u)) {
            state.SkipWithError("the check did not find what the layout holds");
            break;
        }
        Keep(warnings ? "check, warnings" : "check, clean", n, s);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

#ifdef KZD_LSP
std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A JSON string of text (the layouts hold no byte that needs more than these escapes).
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') out += std::string("\\") + c;
        else out += c;
    }
    return out + "\"";
}

// The time from a full change's arrival to its diagnostics having been written out.
void BM_ServerChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool warnings = state.range(1) != 0;
    const std::string text = Layout(n, warnings);
    kzd::LspServer server({});
    std::string out;
    const std::string init =
        Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
        Frame(R"({"jsonrpc":"2.0","method":"initialized","params":{}})") +
        Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
              R"({"uri":"file:///b.kzd","languageId":"kzd","version":1,"text":"cata { }"}}})");
    server.Feed(init.data(), init.size(), &out);
    int version = 1;
    for (auto _ : state) {
        const std::string change =
            Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
                  R"({"uri":"file:///b.kzd","version":)" +
                  std::to_string(++version) + R"(},"contentChanges":[{"text":)" + Quoted(text) +
                  "}]}}");
        out.clear();
        const auto start = Clock::now();
        server.Feed(change.data(), change.size(), &out);
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (out.find("publishDiagnostics") == std::string::npos) {
            state.SkipWithError("no diagnostics");
            break;
        }
        Keep(warnings ? "server change, warnings" : "server change, clean", n, s);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
#endif

#define KZ_SIZES ->ArgsProduct({{5000, 20000, 80000}, {0, 1}})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Check) KZ_SIZES;
#ifdef KZD_LSP
BENCHMARK(BM_ServerChange) KZ_SIZES;
#endif

void Ratios(const char* what, const std::string& clean, const std::string& warnings) {
    auto c = gSeconds.find(clean), w = gSeconds.find(warnings);
    if (c == gSeconds.end() || w == gSeconds.end()) return;
    std::printf("  %-16s", what);
    for (int n : {5000, 20000, 80000}) {
        const double a = c->second[n], b = w->second[n];
        std::printf("   %7.1f ms %7.1f ms %5.2f", a * 1e3, b * 1e3, a > 0 ? b / a : 0.0);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gSeconds.empty()) return 0;
    std::printf("\nkzd on n elements, each with a misspelt key, against n clean ones (best times;"
                " goal: warnings over clean about 1 at every size)\n");
    std::printf("  %-16s   %-29s   %-29s   %-29s\n", "", "5k: clean, warnings, ratio",
                "20k: clean, warnings, ratio", "80k: clean, warnings, ratio");
    Ratios("check", "check, clean", "check, warnings");
    Ratios("server change", "server change, clean", "server change, warnings");
    return 0;
}
