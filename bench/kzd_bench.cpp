// The layout tool on big texts: check's findings (the load, every warning with its line and
// column) and the language server's diagnostics (the same, as UTF-16 ranges in JSON), for a
// layout whose every element holds a misspelt key against one of the same size that loads
// cleanly. Positions come from one line index per text, so the warnings cost their number,
// and the goal is that a text full of them checks in about the time of a clean one.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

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
        text += std::string("  elem { ") +
                (!warnings ? "visi"
                 : i % 2   ? key
                           : "vizi") +
                " { 1 } }\n";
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
        const std::string change = Frame(
            R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
            R"({"uri":"file:///b.kzd","version":)" +
            std::to_string(++version) + R"(},"contentChanges":[{"text":)" + Quoted(text) + "}]}}");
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

#ifndef _WIN32
// The server as an editor meets it: the program's loop (kzd::Lsp) on pipes, a client writing
// to it from another thread. The editor opens a 100k-element layout, then types 50 characters
// 2 ms apart (faster than a check) and asks for completion behind them. Reported: the time
// from the last keystroke to the diagnostics of the newest text, over the time from one lone
// keystroke to its diagnostics (goal <= 1.5), and the completion's answer time (goal 100 ms).
class PipeSession {
public:
    PipeSession() {
        if (pipe(toServer_) != 0 || pipe(fromServer_) != 0) return;
        server_ = std::thread([this] {
            FILE* in = fdopen(toServer_[0], "rb");
            FILE* out = fdopen(fromServer_[1], "wb");
            kzd::Lsp({}, in, out);
            fclose(in);
            fclose(out);
        });
        reader_ = std::thread([this] { Read(); });
    }
    ~PipeSession() {
        Send(Frame(R"({"jsonrpc":"2.0","id":99,"method":"shutdown"})") +
             Frame(R"({"jsonrpc":"2.0","method":"exit"})"));
        close(toServer_[1]);
        if (server_.joinable()) server_.join();
        if (reader_.joinable()) reader_.join();
        close(fromServer_[0]);
    }
    void Send(const std::string& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = write(toServer_[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    // Waits for the answer to id, or the diagnostics of version (id 0); its arrival time.
    Clock::time_point Wait(int id, int version) {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto key = std::make_pair(id, version);
        arrived_.wait(lock, [&] { return seen_.count(key) != 0 || ended_; });
        return seen_.count(key) ? seen_[key] : Clock::now();
    }

private:
    void Read() {
        std::string buffer;
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(fromServer_[0], chunk, sizeof chunk);
            if (n <= 0) break;
            const auto now = Clock::now();
            buffer.append(chunk, static_cast<size_t>(n));
            for (;;) {
                const size_t end = buffer.find("\r\n\r\n");
                if (end == std::string::npos) break;
                const size_t length = std::stoul(buffer.substr(16, end - 16));
                if (buffer.size() < end + 4 + length) break;
                const std::string body = buffer.substr(end + 4, length);
                buffer.erase(0, end + 4 + length);
                int id = 0, version = 0;
                const size_t i = body.find("\"id\":");
                const size_t v = body.rfind("\"version\":");
                if (body.find("publishDiagnostics") != std::string::npos) {
                    if (v != std::string::npos) version = std::atoi(body.c_str() + v + 10);
                } else if (i != std::string::npos) {
                    id = std::atoi(body.c_str() + i + 5);
                }
                std::lock_guard<std::mutex> lock(mutex_);
                seen_[std::make_pair(id, version)] = now;
                arrived_.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    int toServer_[2] = {-1, -1}, fromServer_[2] = {-1, -1};
    std::thread server_, reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::map<std::pair<int, int>, Clock::time_point> seen_;
    bool ended_ = false;
};

std::string Typed(int version, int at) {
    return Frame(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
                 R"({"uri":"file:///t.kzd","version":)" +
                 std::to_string(version) +
                 R"(},"contentChanges":[{"range":{"start":{"line":1,"character":)" +
                 std::to_string(at) + R"(},"end":{"line":1,"character":)" + std::to_string(at) +
                 R"(}},"text":"a"}]}})");
}

void BM_ServerTyping(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PipeSession session;
    session.Send(
        Frame(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})") +
        Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
              R"({"uri":"file:///t.kzd","languageId":"kzd","version":1,"text":)" +
              Quoted(Layout(n, false)) + "}}}"));
    session.Wait(0, 1);
    int version = 1, column = 22, request = 100;
    double worstRatio = 0, worstCompletion = 0;
    for (auto _ : state) {
        // One keystroke alone: one check's latency as the client sees it.
        auto sent = Clock::now();
        session.Send(Typed(++version, column++));
        const double one = std::chrono::duration<double>(session.Wait(0, version) - sent).count();
        // Fifty, faster than checks, and a completion behind them.
        Clock::time_point last;
        for (int k = 0; k < 50; ++k) {
            last = Clock::now();
            session.Send(Typed(++version, column++));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sent = Clock::now();
        session.Send(Frame(R"({"jsonrpc":"2.0","id":)" + std::to_string(++request) +
                           R"(,"method":"textDocument/completion","params":{"textDocument":)"
                           R"({"uri":"file:///t.kzd"},"position":{"line":1,"character":8}}})"));
        const double completion =
            std::chrono::duration<double>(session.Wait(request, 0) - sent).count();
        const double final = std::chrono::duration<double>(session.Wait(0, version) - last).count();
        worstRatio = std::max(worstRatio, final / one);
        worstCompletion = std::max(worstCompletion, completion);
        state.SetIterationTime(final);
        Keep("typing: one check", n, one);
        Keep("typing: last of 50", n, final);
        Keep("typing: completion", n, completion);
    }
    state.counters["final_over_one_check"] = worstRatio;
    state.counters["completion_ms"] = worstCompletion * 1e3;
}
BENCHMARK(BM_ServerTyping)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif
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
    if (gSeconds.count("check, clean")) {
        std::printf(
            "\nkzd on n elements, each with a skipped key, against n clean ones (best"
            " times; goal: warnings over clean near 1, and the same at every size)\n");
        std::printf("  %-16s   %-29s   %-29s   %-29s\n", "", "5k: clean, warnings, ratio",
                    "20k: clean, warnings, ratio", "80k: clean, warnings, ratio");
    }
    Ratios("check", "check, clean", "check, warnings");
    Ratios("server change", "server change, clean", "server change, warnings");
    auto one = gSeconds.find("typing: one check");
    if (one != gSeconds.end()) {
        const double check = one->second[100000], last = gSeconds["typing: last of 50"][100000],
                     completion = gSeconds["typing: completion"][100000];
        std::printf(
            "\nkzd lsp on pipes, 100k elements: 50 keystrokes 2 ms apart, completion behind them\n"
            "  one keystroke's diagnostics %.1f ms; the last of 50: %.1f ms after it (%.2f of"
            " one, goal <= 1.5); completion answered in %.1f ms (goal <= 100)\n",
            check * 1e3, last * 1e3, check > 0 ? last / check : 0.0, completion * 1e3);
    }
    return 0;
}
