// kzd check's warnings: entries the loader skips in blocks of classes the tool knows.
#include <string>
#include <vector>

#include "kzd_fixture.h"

namespace kzdtest {
namespace {

struct WarningCase {
    const char* name;
    std::string text;
    std::vector<std::string> tagOptions;
    std::vector<std::string> warnings;  // "LINE:COL: warning: ...", in order
};

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
        start = end + 1;
    }
    return out;
}

class WarningTest : public KzdTest {};

TEST_F(WarningTest, SkippedKeysWithTheirPlacesAndSuggestions) {
    const WarningCase cases[] = {
        {"typo in the root's attributes", "cata { elem { szie { x { 10 } y { 20 } } } }", {},
         {"1:15: warning: 'szie' is not read by elem (skipped); did you mean 'size'?"}},
        {"typo two levels down",
         "cata {\n  elem { }\n  cata {\n    elem { name { inner }\n      vsi { 2 } }\n  }\n}\n", {},
         {"5:7: warning: 'vsi' is not read by elem (skipped); did you mean 'visi'?"}},
        {"a row of a list", "cata { elem { } list { elem { } labl { txet { A } name { a } } } }", {},
         {"1:40: warning: 'txet' is not read by labl (skipped); did you mean 'text'?"}},
        {"a widget's own key after the element's", "cata { elem { } butn { name { b } text { B } } }", {},
         {"1:35: warning: 'text' comes after the element's keys, so butn never reads it (skipped); butn reads its own keys ('role', 'text', 'tab') before the element's, or anywhere beside an 'elem { }' block"}},
        {"a check box's tick after the element's", "cata { elem { } chkb { text { t } size { x { 1 } } tick { 1 } } }", {},
         {"1:52: warning: 'tick' comes after the element's keys, so chkb never reads it (skipped); chkb reads its own keys ('text', 'tick', 'tab') before the element's, or anywhere beside an 'elem { }' block"}},
        {"a named tag's key after the element's", "cata { elem { } tggl { on { 1 } name { t } on { 2 } } }", {"tggl:keys=on"},
         {"1:44: warning: 'on' comes after the element's keys, so tggl never reads it (skipped); tggl reads its own keys ('on') before the element's"}},
        {"a named tag's key after an unknown one", "cata { elem { } tggl { colour { red } on { 1 } } }", {"tggl:keys=on"},
         {"1:24: warning: 'colour' is not read by tggl (skipped)",
          "1:39: warning: 'on' comes after 'colour', where tggl hands its block to the element, so tggl never reads it (skipped); tggl reads its own keys ('on') before the element's"}},
        {"a named tag's keys before the element's", "cata { elem { } tggl { on { 1 } off { 2 } name { t } } }", {"tggl:keys=on,off"}, {}},
        {"a named tag that takes an elem block", "cata { elem { } tggl { elem { name { t } } on { 1 } } }", {"tggl:keys=on,elem"}, {}},
        {"a widget with an elem block", "cata { elem { } butn { text { B } elem { name { b } sze { } } txt { } } }", {},
         {"1:53: warning: 'sze' is not read by elem (skipped); did you mean 'size'?",
          "1:63: warning: 'txt' is not read by butn (skipped); did you mean 'text'?"}},
        {"nothing near", "cata { elem { colour { red } } }", {},
         {"1:15: warning: 'colour' is not read by elem (skipped)"}},
        {"a skipped block holding braces", "cata { elem { exta { a { b { } } c\\} { } } name { n } } }", {},
         {"1:15: warning: 'exta' is not read by elem (skipped)"}},
        {"case matters", "cata { elem { Name { n } } }", {},
         {"1:15: warning: 'Name' is not read by elem (skipped); did you mean 'name'?"}},
        {"two in one block", "cata { elem { siez { } orgi { } } }", {},
         {"1:15: warning: 'siez' is not read by elem (skipped); did you mean 'size'?",
          "1:24: warning: 'orgi' is not read by elem (skipped); did you mean 'orig'?"}},
        {"a named tag's listed keys", "cata { elem { } wdgt { colr { 1 } name { w } colx { 2 } } }", {"wdgt:keys=colr"},
         {"1:46: warning: 'colx' is not read by wdgt (skipped); did you mean 'colr'?"}},
        {"a named tag without a list", "cata { elem { } wdgt { colr { 1 } name { w } colx { 2 } } }", {"wdgt"}, {}},
        {"text after the layout", "cata { elem { } }\n  cata { elem { } }\n", {},
         {"2:3: warning: the layout ended at the '}' before this: what follows is not read"}},
        {"blank lines after the layout", "cata { elem { } }\n\n  \n", {}, {}},
        {"only known keys", "cata { elem { name { a } size { x { 1 } y { 2 } } } chkb { text { t } tick { 1 } } }", {}, {}},
    };
    for (const WarningCase& c : cases) {
        const std::string path = Write(c.text);
        std::vector<std::string> args = {"check", path};
        for (const std::string& t : c.tagOptions) {
            args.push_back("--tag");
            args.push_back(t);
        }
        Result r = Run(args);
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(Lines(r.err, path + ":"), c.warnings) << c.name << "\n" << r.err;
        // --werror: the same report, exit 1 when there is a warning.
        args.push_back("--werror");
        r = Run(args);
        EXPECT_EQ(r.code, c.warnings.empty() ? 0 : 1) << c.name;
    }
}

TEST_F(WarningTest, WarningsBeforeAFailureAreKept) {
    const std::string path = Write("cata { elem { szie { } visi { x } } }");
    const Result r = Run({"check", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err, path + ":"),
              (std::vector<std::string>{"1:15: warning: 'szie' is not read by elem (skipped); did you mean 'size'?",
                                        "1:31: error: expected an integer and '}' for 'visi'"}));
}

}  // namespace
}  // namespace kzdtest
