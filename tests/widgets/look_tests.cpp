// The look reader: every setting, every fault with its place, a failed read leaving the looks
// as they were, and the file on disk (missing, unreadable names).
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "look.h"
#include "scratch_file.h"
#include "text.h"

namespace {

using kzw::Colour;

// Each line of the text tries one leniency of the reader: a comment and a blank line are skipped,
// tabs or several spaces may part a name from its value, a carriage return before the line break
// is dropped, and hex digits may be in either case. The face name loses the spaces around it but
// keeps those inside.
TEST(LookTest, SettingsRead) {
    kzw::Look look = kzw::DefaultLook();
    const std::string text =
        "# comment\n"
        "   \t\n"
        "font 20\n"
        "frame-width 3\n"
        "spacing 0\n"
        "font-face  DejaVu Sans Mono  \n"
        "button #102030\n"
        "\trow   #0a0B0c\r\n"
        "check-mark #ABCDEF";  // no final line break
    std::string error;
    ASSERT_TRUE(kzw::ParseLook(text.data(), text.size(), &look, &error)) << error;
    EXPECT_EQ(look.fontSize, 20);
    EXPECT_EQ(look.frameWidth, 3);
    EXPECT_EQ(look.spacing, 0);
    EXPECT_STREQ(look.fontFace, "DejaVu Sans Mono");
    EXPECT_EQ(look.colours[kzw::ROLE_BUTTON], (Colour{0x10, 0x20, 0x30}));
    EXPECT_EQ(look.colours[kzw::ROLE_ROW], (Colour{0x0a, 0x0b, 0x0c}));
    EXPECT_EQ(look.colours[kzw::ROLE_CHECK_MARK], (Colour{0xab, 0xcd, 0xef}));
    // The text never sets panel, so its colour must still be the default the look started with.
    EXPECT_EQ(look.colours[kzw::ROLE_PANEL], kzw::DefaultLook().colours[kzw::ROLE_PANEL]);
}

// A place is line:column, both counted from 1, and the column is where the offending word starts.
// A missing value is placed just past the end of the line: "button" has 6 characters, giving 1:7,
// and three trailing spaces move it to 1:10.
TEST(LookTest, EveryFaultHasItsPlaceAndChangesNothing) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"panel #GG0000\n", "1:7: \"#GG0000\" is not a colour (#rrggbb)"},
        {"font 14\ntext #123\n", "2:6: \"#123\" is not a colour (#rrggbb)"},
        {"background f0f0f0\n", "1:12: \"f0f0f0\" is not a colour (#rrggbb)"},
        {"frame #010203 extra\n", "1:15: unexpected text after the value of frame"},
        {"font 500\n", "1:6: font takes a whole number from 6 to 72, not \"500\""},
        {"spacing -1\n", "1:9: spacing takes a whole number from 0 to 64, not \"-1\""},
        {"frame-width 9999999999\n",
         "1:13: frame-width takes a whole number from 0 to 8, not \"9999999999\""},
        {"nonsense #ffffff\n", "1:1: unknown setting \"nonsense\""},
        {"  face\x01 #ffffff\n", "1:3: unknown setting \"face\\x01\""},
        {"button\n", "1:7: button needs a value"},
        {"button   \n", "1:10: button needs a value"},
        {"font 12\nfont-size 13\n", "2:1: font-size is set twice (first on line 1)"},
        {"row #000000\nrow #ffffff\n", "2:1: row is set twice (first on line 1)"},
        {"font-face " + std::string(64, 'a') + "\n",
         "1:11: font-face takes a family name of at most 63 bytes of UTF-8 text"},
        {"font-face Bad\xff\n", "1:11: font-face takes a family name of at most 63 bytes of UTF-8 text"},
        {"list #" + std::string(300, 'a') + "\n",
         "1:6: \"#aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" is not a colour (#rrggbb)"},
    };
    for (const auto& c : cases) {
        kzw::Look look = kzw::DefaultLook();
        // A colour set by hand shows that a failed read does not put the defaults back either.
        look.colours[kzw::ROLE_TEXT] = Colour{1, 2, 3};
        std::string error;
        EXPECT_FALSE(kzw::ParseLook(c.text.data(), c.text.size(), &look, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(look.colours[kzw::ROLE_TEXT], (Colour{1, 2, 3})) << c.text;
        // In the case of font set twice, the valid first line asks for 12, yet the size stays 14:
        // settings read before the fault are not applied.
        EXPECT_EQ(look.fontSize, 14) << c.text;
    }
}

TEST(LookTest, FilesByWidePath) {
    // A name beyond ASCII and beyond U+FFFF reaches the file system whole.
    const std::string name = "look_\xc3\xa9\xf0\x9f\x98\x80.kzi";
    const auto wide = kzw::Widen(name);
    FILE* f = kzw::OpenWide(wide.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("font 30\n", f);
    fclose(f);
    kzw::Look look = kzw::DefaultLook();
    std::string error;
    // Starts as true so that the successful read has to clear it.
    bool missing = true;
    EXPECT_TRUE(kzw::ReadLook(kzw::Widen(name).c_str(), &look, &error, &missing)) << error;
    EXPECT_FALSE(missing);
    EXPECT_EQ(look.fontSize, 30);
#ifdef _WIN32
    // The narrow remove would read the name in the system's code page on Windows; elsewhere the
    // UTF-8 bytes are the file's name.
    _wremove(wide.c_str());
#else
    remove(name.c_str());
#endif
    // With the file gone, the same call must report it missing, with the wide path turned back
    // into UTF-8 in the message.
    EXPECT_FALSE(kzw::ReadLook(kzw::Widen(name).c_str(), &look, &error, &missing));
    EXPECT_TRUE(missing);
    EXPECT_EQ(error, name + ": no such file");
    kzscratch::Write("look_bad.kzi", "font 14\nbutton #12\n");
    // A fault inside a file gets the path before its line and column.
    EXPECT_FALSE(kzw::ReadLook(kzw::Widen("look_bad.kzi").c_str(), &look, &error, &missing));
    EXPECT_EQ(error, "look_bad.kzi:2:8: \"#12\" is not a colour (#rrggbb)");
    remove("look_bad.kzi");
}

}  // namespace
