// The command line: clear messages and exit codes for what cannot be used; tree, fmt and
// render on a small layout.
#include <stdio.h>
#include <sys/stat.h>

#include <string.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "kzd_fixture.h"
#ifndef _WIN32
#include <cairo.h>
#endif

namespace kzdtest {
namespace {

class CommandTest : public KzdTest {};

// One pixel of a picture render wrote: a PNG read back with Cairo, or a top-down 32-bit BMP.
uint32_t PixelOf(const std::string& path, int x, int y) {
#ifdef _WIN32
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int32_t offset = 0, width = 0;
    if (bytes.size() < 54) return 0;
    memcpy(&offset, &bytes[10], 4);
    memcpy(&width, &bytes[18], 4);
    const size_t at = static_cast<size_t>(offset) + (static_cast<size_t>(y) * width + x) * 4;
    if (at + 3 > bytes.size()) return 0;
    return (uint32_t(uint8_t(bytes[at + 2])) << 16) | (uint32_t(uint8_t(bytes[at + 1])) << 8) |
           uint8_t(bytes[at]);
#else
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    uint32_t c = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && x < cairo_image_surface_get_width(s) &&
        y < cairo_image_surface_get_height(s)) {
        uint32_t px;
        memcpy(&px, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4,
               4);
        c = px & 0xFFFFFF;
    }
    cairo_surface_destroy(s);
    return c;
#endif
}

const char kLayout[] =
    "cata{elem{name{main}size{x{200}y{100}}}\n"
    "butn{text{\"O K\"}name{ok}orig{x{10}y{20}}size{x{60}y{30}}bind{righ{1}}visi{2}}\n"
    "cata{elem{name{box}orig{x{100}y{10}}size{x{90}y{80}}enab{0}}labl{name{l}size{x{10}y{10}}}}}\n";

TEST_F(CommandTest, BadInputGetsAClearMessage) {
    const std::string good = Write(kLayout);
    mkdir("kzd_dir.kzd"
#ifndef _WIN32
          ,
          0755
#endif
    );
    const std::string longBase = std::string(252, 'n');
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;  // the start of the message
    } cases[] = {
        {{}, 2, "usage: kzd"},
        {{"frob", good}, 2, "kzd: unknown command 'frob'"},
        {{"check"}, 2, "kzd: check needs a FILE.kzd"},
        {{"check", good, good}, 2, "kzd: one layout file at a time"},
        {{"check", good, "--frob"}, 2, "kzd: unknown option '--frob' for check"},
        {{"check", good, "--write"}, 2, "kzd: unknown option '--write' for check"},
        {{"check", "missing.kzd"}, 1, "kzd: missing.kzd: no such file"},
        {{"check", "kzd_dir.kzd"}, 1, "kzd: kzd_dir.kzd: is a directory"},
        {{"check", "layout.txt"}, 1, "kzd: layout.txt: not a .kzd file"},
        // No file can have this name; the loader reads a copy, so the name's length is no
        // limit of its own.
        {{"check", longBase + ".kzd"}, 1, "kzd: " + longBase + ".kzd: "},
        {{"check", good, "--tag"}, 2, "kzd: --tag needs a value"},
        {{"check", good, "--tag", "toolong"},
         2,
         "kzd: --tag toolong: a tag is four printable characters"},
        {{"check", good, "--tag", "abcd:colr"},
         2,
         "kzd: --tag abcd:colr: expected XXXX or XXXX:keys=a,b"},
        {{"check", good, "--tag", "abcd:keys=a,,b"},
         2,
         "kzd: --tag abcd:keys=a,,b: keys are 1 to 11 characters"},
        {{"check", good, "--tag", "butn"},
         2,
         "kzd: --tag butn: the tag names a class the tool knows already"},
        {{"render", good, "-o", "x.png"}, 2, "kzd: render needs --size WIDTHxHEIGHT (or --dpi N)"},
        {{"render", good, "--size", "0x10", "-o", "x.png"}, 2, "kzd: bad --size '0x10'"},
        {{"render", good, "--size", "10", "-o", "x.png"}, 2, "kzd: bad --size '10'"},
        {{"render", good, "--size", "10x99999", "-o", "x.png"}, 2, "kzd: bad --size '10x99999'"},
        {{"render", good, "--dpi", "23", "-o", "x.png"}, 2, "kzd: bad --dpi '23': expected a whole"},
        {{"render", good, "--dpi", "1537", "-o", "x.png"}, 2, "kzd: bad --dpi '1537'"},
        {{"tree", good, "--dpi", "1.5"}, 2, "kzd: bad --dpi '1.5'"},
        {{"tree", good, "--dpi", "-96"}, 2, "kzd: bad --dpi '-96'"},
        {{"check", good, "--dpi", "96"}, 2, "kzd: unknown option '--dpi' for check"},
        {{"render", good, "--size", "10x10", "-o", "x.gif"},
         2,
         "kzd: -o x.gif: this platform's pictures are"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.err;
        EXPECT_EQ(r.err.find(c.err), 0u) << line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << line;
    }
    rmdir("kzd_dir.kzd");
}

TEST_F(CommandTest, HelpForEveryCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string out;  // the start of the help
    };
    std::vector<Case> cases = {
        {{"--help"}, "usage: kzd COMMAND"},
        {{"-h"}, "usage: kzd COMMAND"},
        {{"help"}, "usage: kzd COMMAND"},
    };
    for (const kzd::CommandHelp& c : kzd::Commands()) {
        const std::string usage = "usage: kzd " + c.name + " " + c.synopsis + "\n";
        // Anywhere on the line, whatever else is there: the file need not exist.
        cases.push_back({{c.name, "--help"}, usage});
        cases.push_back({{c.name, "missing.kzd", "-h"}, usage});
        cases.push_back({{c.name, "--frob", "--help"}, usage});
        cases.push_back({{"help", c.name}, usage});
    }
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.out.find(c.out), 0u) << line << "\n" << r.out;
        EXPECT_EQ(r.err, "") << line;
    }
    // The general help names every command with its synopsis; a command's help, each option.
    const std::string general = Run({"--help"}).out;
    for (const kzd::CommandHelp& c : kzd::Commands()) {
        EXPECT_NE(general.find("  " + c.name + " " + c.synopsis + "\n"), std::string::npos)
            << c.name;
        const std::string own = Run({c.name, "--help"}).out;
        for (const kzd::OptionHelp& o : c.options)
            EXPECT_NE(own.find("  " + o.flag + "  "), std::string::npos) << o.flag;
    }
    const Result unknown = Run({"help", "frob"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err.find("kzd: unknown command 'frob'"), 0u) << unknown.err;
}

TEST_F(CommandTest, TreeColumnStaysNarrowOnDeepLayouts) {
    std::string text = "cata { elem { name { root } }\n";
    const int levels = 40;
    for (int i = 0; i < levels; ++i)
        text += "cata { elem { name { level" + std::to_string(i) + " } }\n";
    for (int i = 0; i <= levels; ++i) text += " }";
    const Result r = Run({"tree", Write(text)});
    ASSERT_EQ(r.code, 0) << r.err;
    size_t lines = 0, aligned = std::string::npos;
    for (size_t at = 0; at < r.out.size(); ++lines) {
        const size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end - at);
        at = end + 1;
        // The rectangle follows the path after a gap of two spaces, or where the short lines
        // line up, never after a run of padding.
        const size_t rect = line.find("  [");
        ASSERT_NE(rect, std::string::npos) << line;
        const size_t pathEnd = line.find_last_not_of(' ', rect) + 1;
        EXPECT_TRUE(rect - pathEnd == 0 || rect <= 40) << line;
        if (rect <= 40) {
            if (aligned == std::string::npos) aligned = rect;
            EXPECT_EQ(rect, aligned) << line;
        }
    }
    EXPECT_EQ(lines, static_cast<size_t>(levels + 1));
}

TEST_F(CommandTest, TreeListsEveryElement) {
    const std::string path = Write(kLayout);
    Result r = Run({"tree", path});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "cata  main            [0,0,200,100]  bind ----  visi 1  enab 1\n"
              "  butn  main/ok       [10,20,70,50]  bind --R-  visi 2  enab 1\n"
              "  cata  main/box      [100,10,190,90]  bind ----  visi 1  enab 0\n"
              "    labl  main/box/l  [100,10,110,20]  bind ----  visi 1  enab 1\n");
    // Fitted to twice the design size.
    r = Run({"tree", path, "--size", "400x200"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("main            [0,0,400,200]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("main/ok       [20,40,140,100]"), std::string::npos) << r.out;
    // At a DPI: fitted to the design size times its factor; a size given wins.
    r = Run({"tree", path, "--dpi", "192"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("main            [0,0,400,200]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("main/ok       [20,40,140,100]"), std::string::npos) << r.out;
    r = Run({"tree", path, "--dpi", "144", "--size", "400x200"});
    EXPECT_NE(r.out.find("main            [0,0,400,200]"), std::string::npos) << r.out;
}

TEST_F(CommandTest, FmtIndentsAndWritesInPlace) {
    const std::string path = Write(kLayout);
    const std::string canonical =
        "cata {\n"
        "  elem {\n"
        "    name { main }\n"
        "    size { x { 200 } y { 100 } }\n"
        "  }\n"
        "  butn {\n"
        "    text { \"O K\" }\n"
        "    name { ok }\n"
        "    orig { x { 10 } y { 20 } }\n"
        "    size { x { 60 } y { 30 } }\n"
        "    bind { righ { 1 } }\n"
        "    visi { 2 }\n"
        "  }\n"
        "  cata {\n"
        "    elem {\n"
        "      name { box }\n"
        "      orig { x { 100 } y { 10 } }\n"
        "      size { x { 90 } y { 80 } }\n"
        "      enab { 0 }\n"
        "    }\n"
        "    labl {\n"
        "      name { l }\n"
        "      size { x { 10 } y { 10 } }\n"
        "    }\n"
        "  }\n"
        "}\n";
    Result r = Run({"fmt", path});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, canonical);
    r = Run({"fmt", path, "--write"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), canonical);

    // A layout that does not load is left alone, with check's message.
    const std::string broken = Write("cata { elem { visi { x } } }");
    r = Run({"fmt", broken, "--write"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find(broken + ":1:22: error:"), 0u) << r.err;
}

TEST_F(CommandTest, FmtOfAnEntryNestedAsDeepAsItsFileIsLongIsFlatBelowAFixedDepth) {
    // A skipped entry may nest as deep as the file is long: fmt neither recurses nor indents
    // without end, and its text still filters and loads to the same tree, again unchanged.
    const int depth = 20000;
    std::string text = "cata { elem { name { r } } elem { note {";
    for (int i = 0; i < depth; ++i) text += " a {";
    for (int i = 0; i < depth; ++i) text += " }";
    text += " } name { s } } }\n";
    const std::string path = Write(text);
    Result r = Run({"fmt", path});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_LT(r.out.size(), text.size() + 4096) << "no indentation per level";
    const std::string again = Write(r.out);
    EXPECT_EQ(Run({"fmt", again}).out, r.out) << "formatting the output changes nothing";
    const Result before = Run({"tree", path}), after = Run({"tree", again});
    ASSERT_EQ(before.code, 0);
    EXPECT_EQ(after.out, before.out);
}

#ifndef _WIN32
TEST_F(CommandTest, FmtWriteKeepsTheFilesPermissions) {
    const std::string path = Write("cata {elem {name {r}}}");
    for (mode_t mode : {0600, 0640, 0664}) {
        kzscratch::Write(path, "cata {elem {name {r}}}");  // unformatted again
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_EQ(Run({"fmt", path, "--write"}).code, 0);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
}
#endif

TEST_F(CommandTest, RenderWritesAPicture) {
    const std::string path = Write(kLayout);
    const std::string looks = path.substr(0, path.size() - 4) + ".kzi";
    kzscratch::Write(looks, "button #112233\n");
    Forget(looks);
#ifdef _WIN32
    const std::string out = "kzd_render_test.bmp";
    const char magic[] = "BM";
#else
    const std::string out = "kzd_render_test.png";
    const char magic[] = "\x89PNG";
#endif
    Forget(out);
    const Result r = Run({"render", path, "--size", "300x150", "-o", out});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    {
        std::ifstream in(out, std::ios::binary);
        std::string head(sizeof(magic) - 1, '\0');
        in.read(&head[0], static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, std::string(magic));
    }
    // Fitted at 1.5: the button (10,20)-(70,50) lies at (15,30)-(105,75), the background
    // around it; inside its frame the button's colour, with the looks of the .kzi beside it.
    EXPECT_EQ(PixelOf(out, 18, 33), 0x112233u);
    EXPECT_EQ(PixelOf(out, 10, 80), 0xf4f5f7u);  // the built-in background

    // At 144 DPI without a size: the design size times 1.5, as above, with the frame 1.5
    // times as wide (rounded: 2 pixels where 96 DPI draws 1).
    kzscratch::Write(looks, "button #112233\nframe #0a0b0c\ndefault-frame #0a0b0c\n");
    ASSERT_EQ(Run({"render", path, "--size", "300x150", "-o", out}).code, 0);
    EXPECT_EQ(PixelOf(out, 15, 50), 0x0a0b0cu);
    EXPECT_EQ(PixelOf(out, 16, 50), 0x112233u);
    const Result at144 = Run({"render", path, "--dpi", "144", "-o", out});
    ASSERT_EQ(at144.code, 0) << at144.err;
    EXPECT_EQ(PixelOf(out, 15, 50), 0x0a0b0cu);
    EXPECT_EQ(PixelOf(out, 16, 50), 0x0a0b0cu);
    EXPECT_EQ(PixelOf(out, 17, 50), 0x112233u);
    EXPECT_EQ(PixelOf(out, 299, 149), 0xf4f5f7u);  // the picture is 300 x 150

    // Another look, other pixels; a look that does not read is the layout's error, with its
    // place, and nothing is drawn.
    kzscratch::Write(looks, "background #010203\nbutton #445566\n");
    EXPECT_EQ(Run({"render", path, "--size", "300x150", "-o", out}).code, 0);
    EXPECT_EQ(PixelOf(out, 18, 33), 0x445566u);
    EXPECT_EQ(PixelOf(out, 10, 80), 0x010203u);
    kzscratch::Write(looks, "background #010203\nbuton #445566\n");
    for (const char* command : {"render", "check"}) {
        const Result bad = std::string(command) == "render"
                               ? Run({"render", path, "--size", "300x150", "-o", out})
                               : Run({"check", path});
        EXPECT_EQ(bad.code, 1) << command;
        EXPECT_NE(bad.err.find(looks + ":2:1: unknown setting \"buton\""), std::string::npos)
            << command << ": " << bad.err;
    }
}

}  // namespace
}  // namespace kzdtest
