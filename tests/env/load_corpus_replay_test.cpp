// Replays the load fuzzer's corpus through its harness, on a real window of the platform: the
// harness checks what every load leaves behind, registers and draws. An input that fails a
// check aborts the program, naming the input.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/probe.h"

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/load/harness.cpp"

namespace {

intptr_t KZ_WINAPI ReplayProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return ProbeDefProc(w, msg, wParam, lParam);
}

TEST(LoadCorpusReplay, EveryCorpusInputPassesTheHarness) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_SOURCE_DIR) / "fuzz" / "load" / "corpus";
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) inputs.push_back(it->path());
    }
    ASSERT_FALSE(ec) << dir.string();
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GE(inputs.size(), 20u) << "the seed corpus is missing";
    KZWindow window = ProbeCreateWindow(ReplayProc, 10, 10, 640, 480);
    ASSERT_NE(window, nullptr);
    const char* scratch = "kz_load_corpus_replay";
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        ASSERT_TRUE(in) << p.string();
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = p.filename().string();
        kzloadfuzz::gInputName = name.c_str();
        KzLoadFuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scratch, window);
        kzloadfuzz::gInputName = nullptr;
        ProbePump();
    }
    remove("kz_load_corpus_replay.kzd");
    ProbeReset();
}

}  // namespace
