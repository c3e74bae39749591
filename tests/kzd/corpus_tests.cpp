// Over every file of the fuzz corpora: check answers as KZCreateEnv does, its positions never
// lose track of the reader, and fmt gives text that filters and loads to the same tree.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "commands.h"
#include "kzd_fixture.h"
#include "kzui/widgets.h"
#include "reader_model.h"

namespace kzdtest {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
    std::vector<fs::path> files;
    const fs::path fuzz = fs::path(KZ_SOURCE_DIR) / "fuzz";
    for (const auto& harness : fs::directory_iterator(fuzz)) {
        const fs::path corpus = harness.path() / "corpus";
        if (!fs::is_directory(corpus)) continue;
        for (const auto& f : fs::directory_iterator(corpus)) {
            if (f.is_regular_file()) files.push_back(f.path());
        }
    }
    for (const auto& f : fs::directory_iterator(fs::path(KZ_SOURCE_DIR) / "examples" / "layouts")) {
        if (f.path().extension() == ".kzd") files.push_back(f.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An input the fuzzer found and kept under its own name (the SHA-1 of its bytes), not a
// hand-written one: its keys are whatever the mutations made of them.
bool FoundByTheFuzzer(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.size() == 40 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// KZCreateEnv alone, in a library session of its own, with the widget classes.
bool LoadsDirectly(const std::string& path) {
    KZWInit();
    const std::string narrow = path.substr(0, path.size() - 4);
    std::basic_string<KZWChar> base(narrow.size() + 1, 0);
    KZWidenText(&base[0], base.size(), narrow.c_str());
    Handle* env = KZCreateEnv(nullptr, base.c_str());
    const bool loaded = env != nullptr;
    KZRelease(env);
    KZWUninit();
    return loaded;
}

class CorpusTest : public KzdTest {};

TEST_F(CorpusTest, CheckAgreesWithTheLoaderAndFmtKeepsTheTree) {
    const std::vector<fs::path> files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    int loading = 0;
    std::set<std::string> warned;
    for (const fs::path& file : files) {
        const std::string name = file.parent_path().parent_path().filename().string() + "/" + file.filename().string();
        const std::string bytes = Bytes(file);
        const std::string path = Write(bytes);
        const bool loaded = LoadsDirectly(path);
        const Result check = Run({"check", path});
        EXPECT_EQ(check.code, loaded ? 0 : 1) << name << "\n" << check.err;
        EXPECT_EQ(check.err.find("internal"), std::string::npos) << name << "\n" << check.err;
        // The load harness's inputs end in bytes of its own after the layout: only skipped
        // keys count here. A NUL byte drops the rest of its read, so what follows reads as other
        // keys than the text shows: such files are held to nothing but the exit code.
        const bool hasNul = bytes.find('\0') != std::string::npos;
        if (!hasNul && !FoundByTheFuzzer(file) && check.err.find("is not read by") != std::string::npos) {
            warned.insert(name);
        }
        if (!loaded || hasNul) continue;
        ++loading;
        const std::string canonical = kzd::Canonical(bytes);
        EXPECT_EQ(kzd::FilterWhole(canonical).text, kzd::FilterWhole(bytes).text) << name;
        EXPECT_EQ(kzd::Canonical(canonical), canonical) << name;
        const std::string formatted = Write(canonical);
        const Result before = Run({"tree", path, "--size", "333x222"});
        const Result after = Run({"tree", formatted, "--size", "333x222"});
        EXPECT_EQ(after.code, 0) << name << "\n" << after.err;
        EXPECT_EQ(after.out, before.out) << name;
    }
    EXPECT_GT(loading, 0);
    // The hand-written files of the corpora use only keys their classes read: a warning is a
    // key the tool wrongly takes for unknown.
    for (const std::string& name : warned) {
        ADD_FAILURE() << name << " warns";
    }
}

}  // namespace
}  // namespace kzdtest
