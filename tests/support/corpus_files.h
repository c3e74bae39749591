// The inputs of a fuzz harness's seed corpus, fuzz/<name>/corpus, for replay in the tests.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace corpus {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The corpus files in name order; empty when the folder cannot be read.
inline std::vector<std::filesystem::path> Inputs(const char* harness) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_SOURCE_DIR) / "fuzz" / harness / "corpus";
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) inputs.push_back(it->path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace corpus
