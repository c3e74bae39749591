// Whole interactions on the headless window system through the interaction fuzz harness,
// which checks the slots and the pop-up chain after every step and the library's allocations
// at the end: the seed corpus replayed, and every allocation of a scripted interaction made to
// fail, once and for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/corpus_files.h"

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/interaction/harness.cpp"

namespace {

TEST(InteractionCorpusReplay, EveryCorpusInputPassesTheHarness) {
    const std::vector<std::filesystem::path> inputs = corpus::Inputs("interaction");
    ASSERT_FALSE(inputs.empty()) << "the seed corpus is missing";
    for (const std::filesystem::path& p : inputs) {
        const std::vector<uint8_t> bytes = corpus::ReadBytes(p);
        const std::string name = p.filename().string();
        kzinteraction::gInputName = name.c_str();
        KzInteractionFuzzOne(bytes.data(), bytes.size());
        kzinteraction::gInputName = nullptr;
    }
}

// An interaction that builds, hovers and clicks, opens pop-ups from a handler and from the host,
// paints, ticks and releases; each allocation in turn fails, transiently and persistently.
TEST(InteractionOutOfMemory, EveryAllocationOfAScriptedInteractionMayFail) {
    const std::vector<uint8_t> script = corpus::ReadBytes(
        std::filesystem::path(KZ_SOURCE_DIR) / "fuzz" / "interaction" / "corpus" / "scripted_interaction");
    ASSERT_FALSE(script.empty());
    // Every allocation from the nth on failing, until the nth lies past the interaction's last.
    int32_t end = 1;
    for (; end <= 20000; ++end) {
        SCOPED_TRACE(testing::Message() << "persistent from " << end);
        if (!KzInteractionRun(script.data(), script.size(), end, true)) break;
    }
    ASSERT_LE(end, 20000) << "the sweep did not reach the end of the interaction";
    ASSERT_GT(end, 50) << "the interaction allocates next to nothing: the script is not running";
    for (int32_t nth = 1; nth < end; ++nth) {
        SCOPED_TRACE(testing::Message() << "only the " << nth << "th");
        KzInteractionRun(script.data(), script.size(), nth, false);
    }
}

}  // namespace
