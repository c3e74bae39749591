// Replays one fuzz harness's corpus, fuzz/<KZ_FUZZ_HARNESS>/corpus, through the harness's entry
// points in the order its libFuzzer program calls them: LLVMFuzzerInitialize once, where the
// harness has one, then LLVMFuzzerTestOneInput for every file, in name order, each given a heap
// copy of exactly its size (a read past the input's end is caught as the fuzzer catches it).
// A harness reports a failed check by aborting, the sanitizers theirs: every input is named
// before it runs, so the failing one is the last named.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "support/corpus_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    const std::vector<std::filesystem::path> inputs = corpus::Inputs(KZ_FUZZ_HARNESS);
    if (inputs.empty()) {
        fprintf(stderr, "fuzz/%s/corpus is missing or empty\n", KZ_FUZZ_HARNESS);
        return 1;
    }
    for (const std::filesystem::path& p : inputs) {
        const std::vector<uint8_t> bytes = corpus::ReadBytes(p);
        const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        if (!bytes.empty()) memcpy(copy.get(), bytes.data(), bytes.size());
        printf("%s\n", p.filename().string().c_str());
        fflush(stdout);
        LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    }
    printf("fuzz/%s/corpus: %zu inputs replayed\n", KZ_FUZZ_HARNESS, inputs.size());
    return 0;
}
