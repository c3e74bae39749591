// Whole sessions on the headless window system through the session fuzz harness, which checks
// the slots and the pop-up chain after every step and the library's allocations at the end:
// the seed corpus replayed, and every allocation of a scripted session made to fail, once and
// for good.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define KZ_FUZZ_REPLAY 1
#include "../fuzz/session/harness.cpp"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SessionCorpusReplay, EveryCorpusInputPassesTheHarness) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KZ_SOURCE_DIR) / "fuzz" / "session" / "corpus";
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) inputs.push_back(it->path());
    }
    ASSERT_FALSE(ec) << dir.string();
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << "the seed corpus is missing";
    for (const fs::path& p : inputs) {
        const std::vector<uint8_t> bytes = ReadFile(p);
        const std::string name = p.filename().string();
        kzsession::gInputName = name.c_str();
        KzSessionFuzzOne(bytes.data(), bytes.size());
        kzsession::gInputName = nullptr;
    }
}

// A session that builds, hovers and clicks, opens pop-ups from a handler and from the host,
// paints, ticks and releases; each allocation in turn fails, transiently and persistently.
TEST(SessionOutOfMemory, EveryAllocationOfAScriptedSessionMayFail) {
    namespace fs = std::filesystem;
    const std::vector<uint8_t> script =
        ReadFile(fs::path(KZ_SOURCE_DIR) / "fuzz" / "session" / "corpus" / "scripted_session");
    ASSERT_FALSE(script.empty());
    // Every allocation from the nth on failing, until the nth lies past the session's last.
    int32_t end = 1;
    for (; end <= 20000; ++end) {
        SCOPED_TRACE(testing::Message() << "persistent from " << end);
        if (!KzSessionRun(script.data(), script.size(), end, true)) break;
    }
    ASSERT_LE(end, 20000) << "the sweep did not reach the end of the session";
    ASSERT_GT(end, 50) << "the session allocates next to nothing: the script is not running";
    for (int32_t nth = 1; nth < end; ++nth) {
        SCOPED_TRACE(testing::Message() << "only the " << nth << "th");
        KzSessionRun(script.data(), script.size(), nth, false);
    }
}

}  // namespace
