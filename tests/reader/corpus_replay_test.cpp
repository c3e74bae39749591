// Replays the reader's fuzz corpus, and a large generated set of files, through the fuzz
// harness, which checks every answer against the reader's invariants and a model of the
// format, and runs each input with its blocks filtered in bulk and chunk by chunk, comparing
// every answer and window state of the two. An input that fails a check aborts the
// program, naming the input.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/corpus_files.h"

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/reader/harness.cpp"

namespace {

TEST(ReaderCorpusReplay, EveryCorpusInputPassesTheHarness) {
    const std::vector<std::filesystem::path> inputs = corpus::Inputs("reader");
    ASSERT_GE(inputs.size(), 10u) << "the seed corpus is missing";
    const char* scratch = "kz_reader_corpus_replay.kzd";
    for (const std::filesystem::path& p : inputs) {
        const std::vector<uint8_t> bytes = corpus::ReadBytes(p);
        const std::string name = p.filename().string();
        kzfuzz::gInputName = name.c_str();
        KzReaderFuzzOne(bytes.data(), bytes.size(), scratch);
        kzfuzz::gInputName = nullptr;
    }
    remove(scratch);
}

// ---- generated files --------------------------------------------------------------------

// Layout text as people write it and as tools write it: nested catalogs, attribute entries,
// quoted names with spaces and quote characters, escapes, unknown entries with nested
// blocks, long strings; indented with spaces, tabs and CRLF line ends, or with none.
class LayoutGen {
public:
    LayoutGen(uint32_t seed, bool indent) : rng_(seed), indent_(indent) {}

    std::string Make(size_t target) {
        out_ = "cata {";
        Line(1);
        while (out_.size() < target) Entry(1);
        out_ += "}";
        return out_;
    }

private:
    uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
    void Line(int depth) {
        if (!indent_) return;
        out_ += Pick(4) == 0 ? "\r\n" : "\n";
        for (int i = 0; i < depth; ++i) out_ += Pick(8) == 0 ? "\t" : "  ";
    }
    std::string Name() {
        static const char* const kForms[] = {"item", "\"two words\"", "'it''s'", "a\\b",
                                             "brace\\}", "q\\\"x", "\"  {x}  \""};
        return std::string(kForms[Pick(7)]) + std::to_string(Pick(100000));
    }
    void Entry(int depth) {
        switch (Pick(10)) {
        case 0:
            if (depth < 6) {
                out_ += "cata {";
                Line(depth + 1);
                for (uint32_t n = Pick(6); n > 0; --n) Entry(depth + 1);
                out_ += "}";
                break;
            }
            // fall through
        case 1:
            out_ += "tooltip { \"" + std::string(Pick(3) == 0 ? 900 + Pick(200) : Pick(40), 'w') + "\" }";
            break;
        case 2:
            out_ += "imag { data { 0a 1b \\} 2c { 3d { } } } }";
            break;
        default:
            out_ += "elem {";
            Line(depth + 1);
            out_ += "name { " + Name() + " }";
            Line(depth + 1);
            out_ += "orig { x { " + std::to_string(Pick(2000)) + " } y { -" + std::to_string(Pick(99)) + " } }";
            Line(depth + 1);
            out_ += "size{x{80}y{24}}bind { left { 1 } righ { 0 } }";
            Line(depth + 1);
            out_ += "visi { 2 } unic { " + std::to_string(Pick(2)) + " } }";
            break;
        }
        Line(depth);
    }

    std::mt19937 rng_;
    bool indent_;
    std::string out_;
};

// Bytes drawn mostly from the filter's and the tokens' special characters.
std::string Soup(std::mt19937& rng, size_t size, bool nul) {
    static const char kAlphabet[] = "{}{}\\\"' \t\n\rab1-9";
    std::string s(size, 'a');
    for (char& c : s) {
        const uint32_t r = static_cast<uint32_t>(rng());
        c = nul && r % 97 == 0 ? '\0' : kAlphabet[(r >> 8) % (sizeof kAlphabet - 1)];
    }
    return s;
}

// One harness input: the file, ops drawn from rng (none: the loader-like walk) and the
// trailer with the block options.
std::string Input(const std::string& file, std::mt19937& rng, size_t ops, bool smallBlocks) {
    std::string in = file;
    for (size_t i = 0; i < ops; ++i) in += static_cast<char>(rng() & 0xFF);
    in += static_cast<char>(ops | (smallBlocks ? 128u : 0u));
    return in;
}

TEST(ReaderCorpusReplay, GeneratedFilesReadAlikeInBulkAndChunkByChunk) {
    const char* scratch = "kz_reader_generated_replay.kzd";
    std::mt19937 rng(20261231u);
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    // Layouts across several read-ahead blocks, indented and not.
    const size_t sizes[] = {300, 5000, 70000, 200000};
    for (size_t size : sizes) {
        for (int indent = 0; indent < 2; ++indent) {
            LayoutGen gen(static_cast<uint32_t>(size * 2 + indent), indent != 0);
            files.emplace_back("layout " + std::to_string(size) + (indent ? " indented" : ""), gen.Make(size));
        }
    }
    // A NUL in one block and none in the next, and a NUL right at a block's end.
    LayoutGen nulGen(7u, true);
    std::string withNul = nulGen.Make(150000);
    withNul[1000] = '\0';
    withNul[65535] = '\0';
    files.emplace_back("layout with NUL bytes", withNul);
    // Byte soups, with and without NUL bytes.
    for (int i = 0; i < 120; ++i) {
        const size_t size = i < 110 ? 1 + rng() % 3000 : 66000 + rng() % 70000;
        files.emplace_back("soup " + std::to_string(i), Soup(rng, size, i % 3 == 0));
    }
    for (const auto& f : files) {
        for (int variant = 0; variant < 4; ++variant) {
            // The walk and an op program, each with the full and with small blocks.
            const std::string in = Input(f.second, rng, variant < 2 ? 0 : 63, variant % 2 != 0);
            const std::string name = f.first + " variant " + std::to_string(variant);
            kzfuzz::gInputName = name.c_str();
            KzReaderFuzzOne(reinterpret_cast<const uint8_t*>(in.data()), in.size(), scratch);
            kzfuzz::gInputName = nullptr;
        }
    }
    remove(scratch);
}

}  // namespace
