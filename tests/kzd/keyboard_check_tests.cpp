// kzd check's keyboard errors: an access key given twice in one layout, two buttons of one role.
#include <string>
#include <vector>

#include "kzd_fixture.h"

namespace kzdtest {
namespace {

// Writes small layouts to scratch files, runs the check command on them in-process and compares
// the exit code and error text with what each case expects. The cases share one loop, so a case
// with an empty error text demands both exit code 0 and an empty error stream.
class KeyboardCheckTest : public KzdTest {};

TEST_F(KeyboardCheckTest, AnAccessKeyTwiceOrTwoButtonsOfARoleAreErrorsWithTheirPlaces) {
    struct Case {
        const char* name;
        std::string text;
        std::string err;  // after "PATH:"; empty: none
    } cases[] = {
        {"distinct keys", "cata { elem { } butn { text { \"&OK\" } } butn { text { \"&Cancel\" } } }", ""},
        {"&& is no key", "cata { elem { } butn { text { \"&OK\" } } labl { text { \"&&O\" } } }", ""},
        {"one key twice, any case",
         "cata { elem { }\n  butn { text { \"&Open\" } }\n  chkb { text { \"n&o\" } } }",
         "3:17: error: the access key 'O' is taken by the text at 2:17: Alt with it reaches only that "
         "one (give this one another letter, or && for a plain &)\n"},
        {"two default buttons",
         "cata { elem { }\n  butn { role { default } }\n  butn { role { cancel } }\n  butn { role { default } } }",
         "4:17: error: a second default button: the one at 2:17 is the layout's default button, which "
         "Enter presses\n"},
        {"a key inside a quoted value is none", "cata { elem { } labl { name { \"text &A\" } } butn { text { &A } } }", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.text);
        const Result r = Run({"check", path});
        EXPECT_EQ(r.code, c.err.empty() ? 0 : 1);
        EXPECT_EQ(r.err, c.err.empty() ? "" : path + ":" + c.err);
    }
}

}  // namespace
}  // namespace kzdtest
