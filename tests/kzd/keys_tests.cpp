// The one text of the layout keys: the layout format page holds exactly the tables made from
// it, and it names exactly the keys the library's element and the sample widgets read.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "keys.h"
#include "kzd_fixture.h"
#include "session.h"

namespace kzdtest {
namespace {

class KeysTest : public KzdTest {};

std::string Page() {
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/docs/layout-format.md", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(KeysTest, ThePageCarriesEveryBlocksTableAsTheToolHasIt) {
    const std::string page = Page();
    ASSERT_FALSE(page.empty());
    for (const std::string& block : kzd::KeyDocBlocks()) {
        const std::string section = "<!-- keys " + block + " -->\n" + kzd::KeyTableMarkdown(block) + "<!-- end keys -->";
        EXPECT_NE(page.find(section), std::string::npos)
            << "docs/layout-format.md must hold, for " << block << ":\n" << section;
    }
    // No table on the page for a block the tool does not describe.
    const std::vector<std::string> blocks = kzd::KeyDocBlocks();
    for (size_t at = page.find("<!-- keys "); at != std::string::npos; at = page.find("<!-- keys ", at + 1)) {
        const size_t end = page.find(" -->", at);
        ASSERT_NE(end, std::string::npos);
        const std::string block = page.substr(at + 10, end - at - 10);
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end()) << block;
    }
}

// Loads text with the tool's session and answers the keys of the tables each block's
// classes searched.
std::map<std::string, std::set<std::vector<std::string>>> TablesRead(const std::string& path) {
    kzd::LayoutFile file;
    std::string problem;
    EXPECT_TRUE(kzd::ReadLayoutFile(path, &file, &problem)) << problem;
    kzd::Session session({});
    EXPECT_TRUE(session.ok()) << session.error();
    kzd::LoadTracker tracker(file.bytes, session.Tags());
    Handle* env = session.Load(path.substr(0, path.size() - 4), nullptr, &tracker);
    EXPECT_NE(env, nullptr);
    KZRelease(env);
    return tracker.keyTables();
}

std::vector<std::string> DocKeys(const std::string& block) {
    std::vector<std::string> keys;
    for (const kzd::KeyDoc* d : kzd::KeyDocsOf(block)) keys.push_back(d->key);
    return keys;
}

TEST_F(KeysTest, TheTextNamesExactlyTheKeysTheClassesRead) {
    const std::string path = Write(
        "cata { elem { visi { 1 } } panl { visi { 1 } } labl { visi { 1 } } butn { visi { 1 } }"
        " chkb { visi { 1 } } list { elem { } } edit { visi { 1 } } }");
    const auto tables = TablesRead(path);
    const std::vector<std::string> element = DocKeys("elem");
    ASSERT_EQ(tables.count("elem"), 1u);
    EXPECT_EQ(tables.at("elem"), (std::set<std::vector<std::string>>{element}));
    // A widget's block is searched with its own table, and then with the element's.
    for (const char* tag : {"panl", "labl", "butn", "chkb", "list", "edit"}) {
        std::vector<std::string> own = DocKeys(tag);
        std::set<std::vector<std::string>> expected = {element};
        if (std::string(tag) == "list") {
            // The list is a catalog: its elem block is the catalog's, read as the block's
            // first tag, and the element's keys are read inside it.
            own.erase(std::find(own.begin(), own.end(), "elem"));
            expected.clear();
        }
        expected.insert(own);
        ASSERT_EQ(tables.count(tag), 1u) << tag;
        EXPECT_EQ(tables.at(tag), expected) << tag;
    }
    // The catalog's block has no table: its one key is its first tag.
    EXPECT_EQ(DocKeys("cata"), std::vector<std::string>{"elem"});
}

}  // namespace
}  // namespace kzdtest
