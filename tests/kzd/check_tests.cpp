// kzd check: the first failure's exact place in the file and what was expected there.
#include <string>
#include <vector>

#include "kzd_fixture.h"

namespace kzdtest {
namespace {

// Runs the check command on small layouts written to files and compares its exit code and output
// with what each test expects. A table holds the failing layouts: one loop writes each text, runs
// the command on it and requires exit code 1 and an error starting with the path, place and
// message of its row. Generated layouts with deep nesting join the same table, and the same
// generator, one level shallower, supplies layouts that must load. The remaining tests cover a NUL
// byte, the element count, extra tags given on the command line and the example layouts.
struct FailureCase {
    // Used only to label failed expectations, never compared.
    const char* name;
    std::string text;
    // Both numbers count from 1. Where the file ends too soon this can be one past the last byte:
    // 24 bytes on one line give 1:25.
    std::string where;   // "LINE:COL"
    std::string expect;  // the start of the message after "error: "
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Catalogs nested inside each other, one a line, each named name, with an element at the
// bottom.
std::string Nested(int levels, const std::string& name) {
    std::string text = "cata { elem { }\n";
    for (int i = 0; i < levels; ++i) text += "cata { elem { name { " + name + " } }\n";
    text += "elem { }";
    // One more brace than levels, because the root needs closing too.
    for (int i = 0; i <= levels; ++i) text += " }";
    return text;
}

// The name path holds 1023 bytes and its terminator: cata_NAME, then ~cata_NAME a level.
std::vector<FailureCase> NamePathCases() {
    const std::string longName(255, 'n');
    return {
        {"name path of 255-byte names", Nested(4, longName), "5:1",
         "the name path does not fit here: with this catalog, nested 4 deep below the root, it "
         "would be 1043 bytes"},
        {"name path of empty names", Nested(171, ""), "172:1",
         "the name path does not fit here: with this catalog, nested 171 deep below the root, it "
         "would be 1025 bytes"},
    };
}

class CheckTest : public KzdTest {};

TEST_F(CheckTest, FirstFailurePositionsAndExpectations) {
    // A bad value is reported where the value starts, not at its key. A lone CR, a lone LF and a
    // CR LF pair each count as one line end, so the three variants of the same layout all give
    // 3:5.
    std::vector<FailureCase> cases = {
        {"first tag not cata", "elem {\n}\n", "1:1",
         "expected 'cata' as the first tag, found 'elem'"},
        {"first tag after blank lines", "\n\n   catalog { }", "3:4",
         "expected 'cata' as the first tag, found 'catalog'"},
        {"only whitespace", "  \n \n", "3:1", "expected a tag and '{'"},
        {"empty file", "", "1:1", "the file is empty"},
        {"catalog without elem", "cata {\n  name { x }\n}\n", "2:3", "expected 'elem {'"},
        {"letters in an integer", "cata { elem {\n  visi {\n    2x\n  }\n} }", "3:5",
         "expected an integer and '}' for 'visi'"},
        {"letters in an integer, lines ending at carriage returns",
         "cata { elem {\r  visi {\r    2x\r  }\r} }", "3:5",
         "expected an integer and '}' for 'visi'"},
        {"letters in an integer, CR LF line ends",
         "cata { elem {\r\n  visi {\r\n    2x\r\n  }\r\n} }", "3:5",
         "expected an integer and '}' for 'visi'"},
        {"unknown key in a point", "cata { elem { size { x { 1 } w { 2 } } } }", "1:30",
         "expected one of 'x', 'y' or '}' in 'size'"},
        {"letters in a point", "cata { elem { size { x { 1 } y { a } } } }", "1:34",
         "expected an integer and '}' for 'y' in 'size'"},
        {"tag without a class", "cata {\n  elem { }\n  wdgt { }\n}", "3:3",
         "no class is registered for the tag 'wdgt'"},
        {"file ends in a block", "cata { elem { name { a }", "1:25",
         "the file ends here: expected '}' closing 'elem'"},
        {"file ends in a skipped entry", "cata { elem { other { a { b }", "1:15",
         "the file ends inside this entry: 'other' has no closing '}'"},
        {"name of 256 bytes", "cata { elem { name { " + std::string(256, 'a') + " } } }", "1:22",
         "expected a string of at most 255 bytes and '}' for 'name'"},
        {"quoted whitespace is text", "cata { elem { name { \"a b\n c\" } visi { \"1 2\" } } }",
         "2:15", "expected an integer and '}' for 'visi'"},
        {"escaped brace in a string", "cata { elem { name { a\\}b } visi { q } } }", "1:36",
         "expected an integer and '}' for 'visi'"},
        {"child tag of seven letters", "cata { elem { } abcdefg { } }", "1:17",
         "expected a child's tag of at most 4"},
        // Far past the first 1024-byte window: compaction and refills keep the origins.
        {"after many windows", "cata { elem { " + Repeat("abbr { 1 }\n", 150) + "visi { x } } }",
         "151:8", "expected an integer and '}' for 'visi'"},
        {"a widget's own key", "cata { elem { } chkb { tick { yes } } }", "1:31",
         "expected an integer and '}' for 'tick'"},
        {"list without elem", "cata { elem { } list { step { 5 } labl { } } }", "1:35",
         "expected 'elem {'"},
    };
    for (const FailureCase& c : NamePathCases()) cases.push_back(c);
    for (const FailureCase& c : cases) {
        const std::string path = Write(c.text);
        const Result r = Run({"check", path});
        EXPECT_EQ(r.code, 1) << c.name;
        // Position 0 means the error is the first thing on stderr; the message may run on after
        // the expected start.
        EXPECT_EQ(r.err.find(path + ":" + c.where + ": error: " + c.expect), 0u) << c.name << "\n"
                                                                                 << r.err;
        EXPECT_EQ(r.err.find("internal"), std::string::npos) << c.name << "\n" << r.err;
    }
}

TEST_F(CheckTest, ANulByteEndsItsReadAndIsNamed) {
    // Everything after the NUL in the same 1024-byte read is dropped: the catalog is not closed.
    const std::string path = Write(std::string("cata { elem { }\0 }\n", 19));
    const Result r = Run({"check", path});
    EXPECT_EQ(r.code, 1);
    // The error stands at the end of the file, after the final newline, while the NUL that caused
    // it is named separately with its own place.
    EXPECT_EQ(r.err.find(path + ":2:1: error: expected a child's tag"), 0u) << r.err;
    EXPECT_NE(r.err.find("the NUL byte at 1:16"), std::string::npos) << r.err;
}

TEST_F(CheckTest, TheDeepestNamePathsLoad) {
    // One level fewer than the cases above: 782 and 1019 bytes.
    for (const std::string& text : {Nested(3, std::string(255, 'n')), Nested(170, "")}) {
        const Result r = Run({"check", Write(text)});
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

TEST_F(CheckTest, ElementsCounted) {
    const struct {
        std::string text, count;
    } cases[] = {
        {"cata { elem { } }", "1 element"},
        {"cata { elem { } elem { } }", "2 elements"},
    };
    for (const auto& c : cases) {
        const std::string path = Write(c.text);
        // The whole output is compared, so the singular and plural forms both matter. The root
        // catalog counts as an element itself.
        EXPECT_EQ(Run({"check", path}).out, path + ": loads, " + c.count + "\n");
    }
}

TEST_F(CheckTest, GoodLayoutsAndNamedTags) {
    const std::string plain =
        Write("cata {\n  elem { name { main } }\n  butn { text { OK } name { ok } }\n}\n");
    Result r = Run({"check", plain});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, plain + ": loads, 2 elements\n");
    EXPECT_EQ(r.err, "");

    const std::string foreign = Write("cata { elem { } wdgt { name { w } } }");
    // The failure without the option comes first, to show that --tag alone makes the same file
    // load.
    EXPECT_EQ(Run({"check", foreign}).code, 1);
    r = Run({"check", foreign, "--tag", "wdgt"});
    EXPECT_EQ(r.code, 0) << r.err;
}

// These layouts come from the source tree, not from text in the test, so editing an example can
// fail it.
TEST_F(CheckTest, ShippedLayoutsLoad) {
    for (const char* name : {"demo.kzd", "demo_popup.kzd"}) {
        const Result r =
            Run({"check", std::string(KZ_SOURCE_DIR) + "/examples/layouts/" + name, "--werror"});
        EXPECT_EQ(r.code, 0) << name << "\n" << r.err;
    }
}

}  // namespace
}  // namespace kzdtest
