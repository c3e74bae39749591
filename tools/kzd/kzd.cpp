/*
 * Turns a command line into one call of a kzd command, and builds the help texts from the same
 * table of commands. Run looks the first argument up in that table, answers help before it judges
 * the other arguments, then gathers options and the file name into one Options value and hands it
 * to the command. A line it cannot parse ends with 2 and a message in err before a command starts.
 * The table holds only names and text: the options are parsed by hand in Run, so a new command or
 * option has to be added in both places.
 */
#include "kzd.h"

#include <stdlib.h>

#include <algorithm>

#include "commands.h"
#if KZD_LSP
#include "lsp.h"
#endif

namespace kzd {
namespace {

// Shared by the table rows, so the option reads the same in each command's help.
const OptionHelp kTag = {
    "--tag XXXX[:keys=a,b]",
    "accept the block tag XXXX as a plain element (a class of another host); with keys=, "
    "also report its skipped keys other than a, b, and those placed after the element's"};
const OptionHelp kHelp = {"-h, --help", "this help"};

// The rows copy kTag and kHelp, which are set up during static initialization, so the table is
// built on demand and must not be asked for from another file's static initializer. Summaries
// carry their own line breaks and no final one, since Usage indents them line by line and
// CommandUsage adds the break itself.
std::vector<CommandHelp> MakeCommands() {
    return {
        {"check",
         "FILE.kzd [--tag XXXX[:keys=a,b]]... [--werror]",
         "Loads the layout as the library does, with the sample host's classes. Exit 0 when it "
         "loads (with\n"
         "warnings of entries the loader skips, each FILE:LINE:COL:), 1 with the place of the "
         "first error\n"
         "and what was expected there.",
         {kTag, {"--werror", "exit 1 when there is a warning"}, kHelp}},
            {"tree",
             "FILE.kzd [--size WxH] [--dpi N] [--tag ...]",
             "Loads the layout and prints one line per element: its tag, its name path, its "
             "rectangle in\n"
             "window coordinates, its anchors, visibility and enable.",
             {{"--size WxH", "fit the tree to WIDTHxHEIGHT (1 to 16384 each) first"},
              {"--dpi N", "fit the tree to its design size at N DPI (24 to 1536; 96 is 1:1) first"},
              kTag,
              kHelp}},
            {"render",
             "FILE.kzd --size WxH | --dpi N -o OUT [--tag ...]",
             "Loads the layout, fits it to WxH, shows it and has the sample canvas draw it into "
             "OUT (PNG on\n"
             "Linux, BMP on Windows), with the looks of FILE.kzi beside it when there is one.",
             {{"--size WxH", "the picture's size, 1 to 16384 each"},
              {"--dpi N",
               "draw at N DPI (24 to 1536; default 96): fonts, frames and spacing N / 96 times "
               "as large, and without --size the picture is the layout's design size times that"},
              {"-o OUT", "the picture to write"},
              kTag,
              kHelp}},
            {"fmt",
             "FILE.kzd [--write] [--tag ...]",
             "Prints the layout with one entry a line and nested entries indented by two spaces; "
             "the text\n"
             "filters to exactly what the file filters to. Only a layout that loads is formatted.",
             {{"--write", "replace the file instead (in one step: a failure leaves it as it was)"},
              kTag,
              kHelp}},
#if KZD_LSP
            {"lsp",
             "[--tag ...]",
             "A language server on standard input and output (LSP: JSON-RPC with Content-Length "
             "framing):\n"
             "check's diagnostics as the text is typed, quick fixes, completion of keys and child "
             "tags,\n"
             "hover texts, highlighting, the element tree, folding, and fmt's formatting of the "
             "text or a\n"
             "range. Tags may also come from the initialization options or settings\n"
             "{\"tags\": [\"XXXX:keys=a,b\"]}.",
             {kTag, kHelp}},
#endif
    };
}

// The text column starts at indent: two spaces, the longest flag, two more. For check the longest
// flag has 21 characters, so text starts after 25 and each line has 71 left; "--werror" is padded
// with 15 spaces to get there. Flags must stay within 92 characters, or columns - indent wraps
// around as an unsigned value. An option with an empty text would print nothing, not even its
// flag.
std::string OptionLines(const std::vector<OptionHelp>& options) {
    size_t width = 0;
    for (const OptionHelp& o : options) width = std::max(width, o.flag.size());
    // Each text wrapped at 96 columns, its lines under its first.
    const size_t indent = width + 4, columns = 96;
    std::string out;
    for (const OptionHelp& o : options) {
        std::string line = "  " + o.flag + std::string(width - o.flag.size() + 2, ' ');
        size_t at = 0;
        while (at < o.text.size()) {
            size_t end = o.text.size();
            if (indent + (end - at) > columns) {
                // The search may land on the space just past the last column, because that space
                // is dropped and not printed. With no space after at, the rest goes out whole on
                // one long line, which also keeps the loop moving forward.
                end = o.text.rfind(' ', at + (columns - indent));
                if (end == std::string::npos || end <= at) end = o.text.size();
            }
            out += line + o.text.substr(at, end - at) + "\n";
            line = std::string(indent, ' ');
            // Skips the space the line was broken at; at the end of the text there is none to
            // skip.
            at = end + (end < o.text.size() ? 1 : 0);
        }
    }
    return out;
}

// Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails because "600x2" is
// not all digits. The width is stored before the height is looked at, so on failure w may already
// have changed.
bool ParseSize(const std::string& text, int32_t* w, int32_t* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int32_t* out) {
        // Five digits are enough for 16384 and keep strtol far from overflow; leading zeros count,
        // so "00800" passes and "000800" does not.
        if (s.empty() || s.size() > 5) return false;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
        }
        const long v = strtol(s.c_str(), nullptr, 10);
        if (v < 1 || v > 16384) return false;
        *out = static_cast<int32_t>(v);
        return true;
    };
    return number(text.substr(0, x), w) && number(text.substr(x + 1), h);
}

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

// Built once, on the first call, and constant afterwards, so pointers to its entries, such as
// those Run's find returns, stay valid.
const std::vector<CommandHelp>& Commands() {
    static const std::vector<CommandHelp> commands = MakeCommands();
    return commands;
}

std::string Usage() {
    std::string out =
        "usage: kzd COMMAND FILE.kzd [OPTIONS]\n       kzd COMMAND --help\n       kzd --version\n\n"
        "kzd checks, shows, draws and formats kzui layout files (.kzd), loading them with the\n"
        "library's own loader and the sample host's widget classes.\n\ncommands:\n";
    for (const CommandHelp& c : Commands()) {
        out += "  " + c.name + " " + c.synopsis + "\n";
        std::string summary = c.summary;
        for (size_t at = 0; at < summary.size();) {
            size_t nl = summary.find('\n', at);
            if (nl == std::string::npos) nl = summary.size();
            out += "      " + summary.substr(at, nl - at) + "\n";
            // After the last line this is one past the size, which ends the loop before substr
            // could be given a start out of range.
            at = nl + 1;
        }
    }
    return out +
           "\nexit status: 0 success, 1 a layout that does not load (or warns, with --werror) or "
           "a\n"
           "file that cannot be used, 2 a command line that is not understood.\n";
}

std::string CommandUsage(const CommandHelp& c) {
    return "usage: kzd " + c.name + " " + c.synopsis + "\n\n" + c.summary + "\n\noptions:\n" +
           OptionLines(c.options);
}

int Run(const std::vector<std::string>& args, std::string* out, std::string* err) {
    auto find = [](const std::string& name) -> const CommandHelp* {
        for (const CommandHelp& c : Commands()) {
            if (c.name == name) return &c;
        }
        return nullptr;
    };
    if (args.empty()) {
        *err += Usage();
        return 2;
    }
    if (args[0] == "--version") {
        *out += "kzd " KZD_VERSION "\n";
        return 0;
    }
    // Comes before the table lookup, since "help" is not a command there. Only the word form looks
    // at a second argument: "kzd help fmt" describes fmt, "kzd --help fmt" prints the general
    // text.
    if (IsHelp(args[0]) || args[0] == "help") {
        // kzd help COMMAND describes that command.
        const CommandHelp* c = args[0] == "help" && args.size() > 1 ? find(args[1]) : nullptr;
        if (args[0] == "help" && args.size() > 1 && !c) {
            *err += "kzd: unknown command '" + args[1] + "'\n" + Usage();
            return 2;
        }
        *out += c ? CommandUsage(*c) : Usage();
        return 0;
    }
    const CommandHelp* command = find(args[0]);
    if (!command) {
        *err += "kzd: unknown command '" + args[0] + "'\n" + Usage();
        return 2;
    }
    // Help wherever it is asked for, before anything else on the line is judged.
    for (size_t i = 1; i < args.size(); ++i) {
        // This holds even where a value is expected: "render a.kzd -o -h" prints help and does not
        // write to a file named "-h".
        if (IsHelp(args[i])) {
            *out += CommandUsage(*command);
            return 0;
        }
    }
    Options o;
    o.command = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again as an option or file. In "--size --dpi" the value is "--dpi", which
        // ParseSize then refuses.
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *err += "kzd: " + a + " needs a value\n";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
        // Options are matched together with the command, so "--write" given to check falls through
        // to the unknown option message. A repeated --tag adds to the list; for the other options
        // that take a value, the last one wins.
        if (a == "--tag") {
            TagOption tag;
            std::string problem;
            if (!value(&v)) return 2;
            if (!ParseTagOption(v, &tag, &problem)) {
                *err += "kzd: " + problem + "\n";
                return 2;
            }
            o.tags.push_back(tag);
        } else if (a == "--werror" && o.command == "check") {
            o.werror = true;
        } else if (a == "--write" && o.command == "fmt") {
            o.write = true;
        } else if (a == "--size" && (o.command == "render" || o.command == "tree")) {
            if (!value(&v)) return 2;
            if (!ParseSize(v, &o.width, &o.height)) {
                *err += "kzd: bad --size '" + v + "': expected WIDTHxHEIGHT, each 1 to 16384\n";
                return 2;
            }
            o.sizeGiven = true;
        } else if (a == "--dpi" && (o.command == "render" || o.command == "tree")) {
            if (!value(&v)) return 2;
            char* end = nullptr;
            // Asking for a leading digit keeps out the blanks and signs strtol would accept. When
            // the test fails, end stays null and the check below refuses the value; for "96x" end
            // stops at the 'x' and it is refused too.
            const long dpi = v.size() <= 5 && !v.empty() && v[0] >= '0' && v[0] <= '9'
                                 ? strtol(v.c_str(), &end, 10)
                                 : 0;
            if (!end || *end || dpi < 24 || dpi > 1536) {
                *err += "kzd: bad --dpi '" + v + "': expected a whole number from 24 to 1536\n";
                return 2;
            }
            o.dpi = static_cast<uint32_t>(dpi);
            o.dpiGiven = true;
        } else if (a == "-o" && o.command == "render") {
            if (!value(&o.output)) return 2;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            *err += "kzd: unknown option '" + a + "' for " + o.command + " (kzd " + o.command +
                    " --help lists them)\n";
            return 2;
        } else if (o.file.empty()) {
            // A lone "-" also arrives here and is kept as the file name.
            o.file = a;
        } else {
            *err += "kzd: one layout file at a time ('" + o.file + "', then '" + a + "')\n";
            return 2;
        }
    }
#if KZD_LSP
    // Handled before the test for a missing file, because this command must not have one. It
    // speaks over the standard streams directly, leaving out and err untouched, and its result
    // becomes the exit code.
    if (o.command == "lsp") {
        if (!o.file.empty()) {
            *err += "kzd: lsp takes no file: the editor sends the text\n";
            return 2;
        }
        return Lsp(o.tags, stdin, stdout);
    }
#endif
    if (o.file.empty()) {
        *err += "kzd: " + o.command + " needs a FILE.kzd\n";
        return 2;
    }
    if (o.command == "check") return Check(o, out, err);
    if (o.command == "tree") return Tree(o, out, err);
    if (o.command == "render") return Render(o, out, err);
    // Only fmt is left, as find has already refused names outside the table. A command added to
    // the table without its own branch above would end up here and be formatted.
    return Format(o, out, err);
}

}  // namespace kzd
