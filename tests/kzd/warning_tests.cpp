// kzd check's warnings: entries the loader skips in blocks of classes the tool knows.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kzd_fixture.h"
#include "tracker.h"

namespace kzdtest {
namespace {

// Checks the stderr text and exit codes of the check command, and the key suggestion behind its
// "did you mean" part. A table of layouts goes through Write and Run, and Lines reduces stderr to
// the entries for that layout so they can be compared in order. A second test mixes a warning with
// an error in one block. The last test needs no command run: it compares kzd::Closest with a
// brute-force answer built on FullDistance, over a repeatable stream of real and random keys.
struct WarningCase {
    const char* name;
    std::string text;
    std::vector<std::string> tagOptions;
    std::vector<std::string> warnings;  // "LINE:COL: warning: ...", in order
};

// Keeps the lines that begin with prefix and cuts the prefix off, so expectations need not contain
// the temporary path. With prefix "p:", the text "p:1:15: a\nnote\n" gives {"1:15: a"}; empty text
// gives an empty list.
std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
        // For a last line without '\n', end is text.size(), so start passes the size and the loop
        // ends.
        start = end + 1;
    }
    return out;
}

class WarningTest : public KzdTest {};

TEST_F(WarningTest, SkippedKeysWithTheirPlacesAndSuggestions) {
    // Lines and columns count from 1 and point at the first letter of the skipped key: in "cata {
    // elem { szie" the 's' is the 15th character, hence 1:15. In the case with nested braces,
    // "c\\}" reaches the file as c\}, an escaped brace that must not close a block, or the rest of
    // 'exta' would be read as elem's keys. An empty list means that the layout must produce no
    // warning at all.
    const WarningCase cases[] = {
        {"typo in the root's attributes", "cata { elem { szie { x { 10 } y { 20 } } } }", {},
         {"1:15: warning: 'szie' is not read by elem (skipped); did you mean 'size'?"}},
        {"typo two levels down",
         "cata {\n  elem { }\n  cata {\n    elem { name { inner }\n      vsi { 2 } }\n  }\n}\n", {},
         {"5:7: warning: 'vsi' is not read by elem (skipped); did you mean 'visi'?"}},
        {"a row of a list", "cata { elem { } list { elem { } labl { txet { A } name { a } } } }", {},
         {"1:40: warning: 'txet' is not read by labl (skipped); did you mean 'text'?"}},
        {"a widget's own key after the element's", "cata { elem { } butn { name { b } text { B } } }", {},
         {"1:35: warning: 'text' comes after the element's keys, so butn never reads it (skipped); butn reads its own keys ('role', 'text', 'description', 'tab') before the element's, or anywhere beside an 'elem { }' block"}},
        {"a check box's tick after the element's", "cata { elem { } chkb { text { t } size { x { 1 } } tick { 1 } } }", {},
         {"1:52: warning: 'tick' comes after the element's keys, so chkb never reads it (skipped); chkb reads its own keys ('text', 'tick', 'description', 'tab') before the element's, or anywhere beside an 'elem { }' block"}},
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
        {"an element key beside a widget's elem block: the reason, not the same key suggested",
         "cata { elem { } chkb { elem { } name { x } } }", {},
         {"1:33: warning: 'name' is not read by chkb here (skipped): beside its 'elem { }' block chkb reads only its own keys ('text', 'tick', 'description', 'tab'); the element's keys go inside that block"}},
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
        // The option and its value are separate arguments, repeated for each tag.
        for (const std::string& t : c.tagOptions) {
            args.push_back("--tag");
            args.push_back(t);
        }
        Result r = Run(args);
        // Warnings alone leave the exit code at 0; the next run shows what --werror changes.
        EXPECT_EQ(r.code, 0) << c.name << "\n" << r.err;
        // Comparing whole vectors checks number, order and wording together. stderr lines that
        // don't start with the layout's path are left out of the comparison.
        EXPECT_EQ(Lines(r.err, path + ":"), c.warnings) << c.name << "\n" << r.err;
        // --werror: the same report, exit 1 when there is a warning.
        args.push_back("--werror");
        r = Run(args);
        EXPECT_EQ(r.code, c.warnings.empty() ? 0 : 1) << c.name;
    }
}

TEST_F(WarningTest, WarningsBeforeAFailureAreKept) {
    // The warning points at the key 'szie' (column 15), but the error points at the value: 'x'
    // stands in column 31, while its key 'visi' starts at 24.
    const std::string path = Write("cata { elem { szie { } visi { x } } }");
    const Result r = Run({"check", path});
    // The exit code is 1 without --werror, because the bad integer is an error and not a warning.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err, path + ":"),
              (std::vector<std::string>{"1:15: warning: 'szie' is not read by elem (skipped); did you mean 'size'?",
                                        "1:31: error: expected an integer and '}' for 'visi'"}));
}

// The whole table of the optimal string alignment distance, for comparison.
size_t FullDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b, so the
    // table needs one row and one column more than the lengths.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    // Against an empty string, a prefix of i characters costs i deletions; the row below is the
    // same with insertions.
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of a deletion, an insertion, and a match (0) or substitution (1).
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two neighbours swapped cost one edit instead of two. For "szie" and "size", d[3][3]
            // becomes d[1][1] + 1 = 1, and the equal last letter keeps the result at 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The suggestion, whose search stops early where no key can come near, is the one the whole
// table gives: the first key closest, two edits at most and fewer than the key's length.
TEST(ClosestKeyTest, AgreesWithTheWholeTable) {
    const std::vector<std::string>& keys = kzd::ElementKeys();
    const std::vector<std::string> own = {"text", "tick", "elem"};
    // The fixed seed makes each run try the same keys, so a failure can be repeated.
    std::mt19937 random(33);
    const std::string letters = "aeinstvxz";
    for (int round = 0; round < 5000; ++round) {
        std::string key;
        // Odd rounds damage a real key, which lands near the limit of two edits; even rounds build
        // a random string, which is often far from every key.
        if (round % 2) {
            key = keys[random() % keys.size()];
            // Zero to three edits, so exact keys and keys just out of reach both occur. The loop
            // stops on an empty key, since the modulo below would divide by zero.
            for (int edits = static_cast<int>(random() % 4); edits > 0 && !key.empty(); --edits) {
                const size_t at = random() % key.size();
                switch (random() % 3) {
                    case 0: key.erase(at, 1); break;
                    case 1: key.insert(at, 1, letters[random() % letters.size()]); break;
                    // The last character has no right neighbour, so this edit then changes
                    // nothing.
                    default: if (at + 1 < key.size()) std::swap(key[at], key[at + 1]);
                }
            }
        } else {
            for (size_t n = random() % 14; n > 0; --n) key += letters[random() % letters.size()];
        }
        std::string expected;
        // Starting at 3 admits distances 0 to 2. The strict comparison below keeps the earlier key
        // on a tie.
        size_t best = 3;
        // Element keys are searched before the tag's own, so they win ties between the two lists.
        for (const std::vector<std::string>* list : {&keys, &own}) {
            for (const std::string& k : *list) {
                const size_t d = FullDistance(key, k);
                // A short key must not be replaced entirely: a one-letter key needs distance 0, a
                // two-letter key at most 1, and an empty key gets no suggestion.
                if (d < best && d < key.size()) {
                    expected = k;
                    best = d;
                }
            }
        }
        ASSERT_EQ(kzd::Closest(key, keys, own), expected) << key;
    }
}

}  // namespace
}  // namespace kzdtest
