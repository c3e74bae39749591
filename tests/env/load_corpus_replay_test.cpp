// Replays the load fuzzer's corpus through its harness, on a real window of the platform: the
// harness checks what every load leaves behind, registers and draws. An input that fails a
// check aborts the program, naming the input.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_files.h"
#include "support/probe.h"

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/load/harness.cpp"

namespace {

intptr_t KZ_WINAPI ReplayProc(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return ProbeDefProc(w, msg, wParam, lParam);
}

TEST(LoadCorpusReplay, EveryCorpusInputPassesTheHarness) {
    const std::vector<std::filesystem::path> inputs = corpus::Inputs("load");
    ASSERT_GE(inputs.size(), 20u) << "the seed corpus is missing";
    KZWindow window = ProbeCreateWindow(ReplayProc, 10, 10, 640, 480);
    ASSERT_NE(window, nullptr);
    const char* scratch = "kz_load_corpus_replay";
    for (const std::filesystem::path& p : inputs) {
        const std::vector<uint8_t> bytes = corpus::ReadBytes(p);
        const std::string name = p.filename().string();
        kzloadfuzz::gInputName = name.c_str();
        KzLoadFuzzOne(bytes.data(), bytes.size(), scratch, window);
        kzloadfuzz::gInputName = nullptr;
        ProbePump();
    }
    remove("kz_load_corpus_replay.kzd");
    ProbeReset();
}

}  // namespace
