// Replays the reader's fuzz corpus through the fuzz harness, which checks every answer
// against the reader's invariants and a model of the format. An input that fails a check
// aborts the program, naming the input.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/reader/harness.cpp"

namespace {

TEST(ReaderCorpusReplay, EveryCorpusInputPassesTheHarness) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_SOURCE_DIR) / "fuzz" / "reader" / "corpus";
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) inputs.push_back(it->path());
    }
    ASSERT_FALSE(ec) << dir.string();
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GE(inputs.size(), 10u) << "the seed corpus is missing";
    const char* scratch = "kz_reader_corpus_replay.kzd";
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        ASSERT_TRUE(in) << p.string();
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        const std::string name = p.filename().string();
        kzfuzz::gInputName = name.c_str();
        KzReaderFuzzOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), scratch);
        kzfuzz::gInputName = nullptr;
    }
    remove(scratch);
}

}  // namespace
