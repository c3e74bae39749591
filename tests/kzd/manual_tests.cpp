// The manual page and the help agree: the same commands, each with the same synopsis and the
// same options.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "kzd_fixture.h"

namespace kzdtest {
namespace {

// A line of groff as it reads: font changes dropped, escaped hyphens plain, and the arguments
// of an alternating-font macro (.BI, .BR, ...) joined, quotes removed.
std::string Plain(const std::string& line) {
    std::string text = line;
    // The size test comes first because compare throws when its start lies past the end of the
    // string, as it would on an empty line.
    const bool alternating = text.size() > 3 && text[0] == '.' && (text.compare(1, 2, "BI") == 0 ||
                                                                    text.compare(1, 2, "BR") == 0 ||
                                                                    text.compare(1, 2, "IR") == 0);
    if (alternating) {
        std::string joined;
        bool quoted = false;
        // Starts at 4 to skip the macro and its space. Spaces survive only inside quotes: `.BI
        // "kzd list " name` becomes `kzd list name`.
        for (size_t i = 4; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') quoted = !quoted;
            else if (c != ' ' || quoted) joined += c;
        }
        text = joined;
    } else if (text.compare(0, 3, ".B ") == 0 || text.compare(0, 3, ".I ") == 0) {
        text = text.substr(3);
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            out += '-';
            ++i;
        } else if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'f') {
            // With the loop's own increment this drops three characters, so `\fBkzd\fR` reads
            // `kzd`. Only one-letter font names fit.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Manual {
    std::vector<std::string> synopsis;                         // the SYNOPSIS lines
    std::map<std::string, std::vector<std::string>> commands;  // .SS name: its lines
    std::map<std::string, std::set<std::string>> options;      // .SS name: its .TP items
    std::set<std::string> common;                              // OPTIONS' .TP items
};

Manual Read() {
    std::ifstream in(std::string(KZ_SOURCE_DIR) + "/docs/kzd.1", std::ios::binary);
    Manual m;
    std::string line, section, command;
    // Set by .TP and used up by the next line that reaches the item check, which is taken as the
    // option's text.
    bool item = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, ".SH ") == 0) {
            section = line.substr(4);
            // A new .SH ends the last command, so text in later sections isn't added to it.
            command.clear();
            continue;
        }
        if (line.compare(0, 4, ".SS ") == 0 && section == "COMMANDS") {
            command = line.substr(4);
            // Creates the entry even if no text follows, so the test can tell an empty section
            // from an absent one.
            m.commands[command];
            continue;
        }
        if (line == ".TP") {
            item = true;
            continue;
        }
        const std::string plain = Plain(line);
        if (item) {
            item = false;
            if (section == "OPTIONS") m.common.insert(plain);
            else if (!command.empty()) m.options[command].insert(plain);
            continue;
        }
        if (section == "SYNOPSIS" && line[0] != '.') m.synopsis.push_back(plain);
        // Other macro lines are kept too, so the synopsis must directly follow .SS to be the front
        // line the test compares.
        if (!command.empty()) m.commands[command].push_back(plain);
    }
    return m;
}

class ManualTest : public KzdTest {};

TEST_F(ManualTest, AgreesWithTheHelp) {
    const Manual m = Read();
    // A page that can't be opened yields an empty Manual, which stops the test here.
    ASSERT_FALSE(m.commands.empty());
    std::set<std::string> helped;
    for (const kzd::CommandHelp& c : kzd::Commands()) {
        helped.insert(c.name);
        const std::string synopsis = "kzd " + c.name + " " + c.synopsis;
        EXPECT_NE(std::find(m.synopsis.begin(), m.synopsis.end(), synopsis), m.synopsis.end()) << synopsis;
        // ASSERT rather than EXPECT, since at() below would throw for an absent name.
        ASSERT_EQ(m.commands.count(c.name), 1u) << "kzd.1 has no section for " << c.name;
        const std::vector<std::string>& lines = m.commands.at(c.name);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines.front(), synopsis);
        std::set<std::string> flags;
        for (const kzd::OptionHelp& o : c.options) flags.insert(o.flag);
        // The page lists shared options once, while each command's help must include them, so the
        // two sets are merged before comparing.
        std::set<std::string> manual = m.common;
        if (m.options.count(c.name)) manual.insert(m.options.at(c.name).begin(), m.options.at(c.name).end());
        EXPECT_EQ(manual, flags) << c.name;
    }
    // The loop above starts from the help; this catches the reverse, a section whose command the
    // help lacks.
    for (const auto& entry : m.commands) EXPECT_EQ(helped.count(entry.first), 1u) << entry.first << " is in kzd.1 only";
}

}  // namespace
}  // namespace kzdtest
