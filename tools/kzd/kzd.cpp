#include "kzd.h"

#include <stdlib.h>

#include "commands.h"

namespace kzd {
namespace {

const char kUsage[] =
    "usage: kzd COMMAND FILE.kzd [OPTIONS]\n"
    "  check  FILE.kzd [--tag XXXX[:keys=a,b]]... [--werror]\n"
    "         loads the layout; exit 0, or 1 with FILE:LINE:COL: and what was expected there;\n"
    "         warns of entries the loader skips\n"
    "  tree   FILE.kzd [--size WxH]      the element tree: tag, name path, rectangle, anchors,\n"
    "                                    visibility and enable (fitted to WxH when given)\n"
    "  render FILE.kzd --size WxH -o OUT the layout fitted to WxH, drawn by the sample canvas\n"
    "                                    (PNG on Linux, BMP on Windows)\n"
    "  fmt    FILE.kzd [--write]         canonical indentation, to standard output or in place\n"
    "  --tag XXXX         accept the block tag XXXX as a plain element (a class of another host)\n"
    "  --tag XXXX:keys=a,b  the same, and report its skipped keys other than a, b\n";

bool ParseSize(const std::string& text, int32_t* w, int32_t* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto number = [](const std::string& s, int32_t* out) {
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

}  // namespace

int Run(const std::vector<std::string>& args, std::string* out, std::string* err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? *err : *out) += kUsage;
        return args.empty() ? 2 : 0;
    }
    Options o;
    o.command = args[0];
    if (o.command != "check" && o.command != "tree" && o.command != "render" && o.command != "fmt") {
        *err += "kzd: unknown command '" + o.command + "'\n" + kUsage;
        return 2;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* v) {
            if (i + 1 >= args.size()) {
                *err += "kzd: " + a + " needs a value\n";
                return false;
            }
            *v = args[++i];
            return true;
        };
        std::string v;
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
        } else if (a == "-o" && o.command == "render") {
            if (!value(&o.output)) return 2;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            *err += "kzd: unknown option '" + a + "' for " + o.command + " (kzd --help lists them)\n";
            return 2;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            *err += "kzd: one layout file at a time ('" + o.file + "', then '" + a + "')\n";
            return 2;
        }
    }
    if (o.file.empty()) {
        *err += "kzd: " + o.command + " needs a FILE.kzd\n";
        return 2;
    }
    if (o.command == "check") return Check(o, out, err);
    if (o.command == "tree") return Tree(o, out, err);
    if (o.command == "render") return Render(o, out, err);
    return Format(o, out, err);
}

}  // namespace kzd
