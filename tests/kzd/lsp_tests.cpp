// kzd lsp: scripted sessions, each a list of messages and the answers expected in order, run
// in-process and against the real program over a pipe.
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "keys.h"
#include "kzd_fixture.h"
#include "lsp.h"

namespace kzdtest {
namespace {

using json = nlohmann::json;

std::string Raw(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }
std::string Frame(const json& m) { return Raw(m.dump()); }

json Request(int id, const std::string& method, json params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}
json Note(const std::string& method, json params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}
const std::string kUri = "file:///work/main.kzd";
json Open(const std::string& text) {
    return Note("textDocument/didOpen", {{"textDocument", {{"uri", kUri}, {"languageId", "kzd"}, {"version", 1}, {"text", text}}}});
}
json Change(const std::string& text, int version) {
    return Note("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                           {"contentChanges", json::array({{{"text", text}}})}});
}
json At(int id, const std::string& method, int line, int character) {
    return Request(id, method, {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", line}, {"character", character}}}});
}
std::string Init(json capabilities = json::object(), json options = nullptr) {
    json params = {{"processId", nullptr}, {"capabilities", capabilities}};
    if (!options.is_null()) params["initializationOptions"] = options;
    return Frame(Request(1, "initialize", params)) + Frame(Note("initialized"));
}
std::string End() { return Frame(Request(99, "shutdown")) + Frame(Note("exit")); }

// Answers of a session, expected: the answer to initialize, and to shutdown, are left out.
json Ok(int id, json result) { return json{{"id", id}, {"result", result}}; }
json Error(json id, int code) { return json{{"id", id}, {"error", {{"code", code}}}}; }
json Diagnostics(json list) {
    return json{{"method", "textDocument/publishDiagnostics"}, {"params", {{"uri", kUri}, {"diagnostics", list}}}};
}
json Pos(int line, int character) { return json{{"line", line}, {"character", character}}; }
json Range(int l0, int c0, int l1, int c1) { return json{{"start", Pos(l0, c0)}, {"end", Pos(l1, c1)}}; }
// Every member of the pattern as in the answer; {"@contains": [...]} an array holding those.
bool Matches(const json& pattern, const json& actual) {
    if (pattern.is_object() && pattern.contains("@contains")) {
        if (!actual.is_array()) return false;
        for (const json& p : pattern["@contains"]) {
            bool found = false;
            for (const json& a : actual) found = found || Matches(p, a);
            if (!found) return false;
        }
        return true;
    }
    if (pattern.is_object()) {
        if (!actual.is_object()) return false;
        for (auto it = pattern.begin(); it != pattern.end(); ++it) {
            if (!actual.contains(it.key()) || !Matches(it.value(), actual[it.key()])) return false;
        }
        return true;
    }
    if (pattern.is_array()) {
        if (!actual.is_array() || actual.size() != pattern.size()) return false;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (!Matches(pattern[i], actual[i])) return false;
        }
        return true;
    }
    return pattern == actual;
}

std::string HoverText(const char* block, const char* key) { return kzd::KeyHoverMarkdown(*kzd::FindKeyDoc(block, key)); }

struct Case {
    Case(const char* n, std::string i, std::vector<json> e, int code = 0, std::vector<std::string> t = {})
        : name(n), input(std::move(i)), expected(std::move(e)), exitCode(code), tags(std::move(t)) {}
    const char* name;
    std::string input;           // the framed messages
    std::vector<json> expected;  // the answers after initialize's, before shutdown's
    int exitCode;
    std::vector<std::string> tags;  // the command line's --tag values
};

const char kBroken[] = "cata {\n  elem { visi { x } }\n}\n";
const char kClean[] = "cata { elem { name { main } } }\n";
const char kWidgets[] = "cata {\n  elem { }\n  butn { name { ok } text { OK } }\n  tggl { }\n}\n";

std::vector<Case> Cases() {
    const std::string init = Init();
    return {
        {"capabilities", init + End(), {}},
        {"a malformed message gets an error, and the next one its answer",
         init + Raw("{x}") + Raw("[1, 2]") + Raw("{\"jsonrpc\": \"2.0\", \"id\": true, \"method\": \"x\"}") +
             Frame(json{{"jsonrpc", "2.0"}, {"id", 5}}) + "Content-Type: x\r\n\r\n" + "Content-Length: x1\r\n\r\n" +
             Frame(Request(6, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", Pos(0, 0)}})) + End(),
         {Error(nullptr, -32700), Error(nullptr, -32600), Error(nullptr, -32600), Error(5, -32600),
          Error(nullptr, -32700), Error(nullptr, -32700), Ok(6, nullptr)}},
        {"unknown methods", init + Frame(Request(2, "textDocument/rename")) + Frame(Note("$/cancelRequest", {{"id", 1}})) + End(),
         {Error(2, -32601)}},
        {"requests before initialize", Frame(Request(2, "textDocument/hover")) + Frame(Note("exit")), {Error(2, -32002)}, 1},
        {"initialize twice", init + Frame(Request(2, "initialize")) + End(), {Error(2, -32600)}},
        {"after shutdown only exit", init + Frame(Request(2, "shutdown")) + Frame(Request(3, "textDocument/hover")) + Frame(Note("exit")),
         {Ok(2, nullptr), Error(3, -32600)}},
        {"exit without shutdown", init + Frame(Note("exit")), {}, 1},
        {"the end of input without exit", init, {}, 1},
        {"diagnostics on open, on change, cleared when clean and on close",
         init + Frame(Open(kBroken)) + Frame(Change("cata { elem { szie { } } }", 2)) + Frame(Change(kClean, 3)) +
             Frame(Note("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array({{{"range", Range(1, 16, 1, 17)}, {"severity", 1}, {"source", "kzd"},
                                    {"message", "expected an integer and '}' for 'visi'"}}})),
          Diagnostics(json::array({{{"range", Range(0, 14, 0, 18)}, {"severity", 2},
                                    {"message", "'szie' is not read by elem (skipped); did you mean 'size'?"}}})),
          Diagnostics(json::array()), Diagnostics(json::array())}},
        {"a change with a range", init + Frame(Open(kClean)) +
             Frame(Note("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                                  {"contentChanges", json::array({{{"range", Range(0, 14, 0, 18)}, {"text", "Name"}}})}})) + End(),
         {Diagnostics(json::array()),
          Diagnostics(json::array({{{"range", Range(0, 14, 0, 18)}, {"message", "'Name' is not read by elem (skipped); did you mean 'name'?"}}}))}},
        {"positions count UTF-16 units, or bytes when the client takes UTF-8",
         init + Frame(Open("cata { elem { name { \xc3\xa9\xf0\x9f\x98\x80 } visi { x } } }")) + End(),
         {Diagnostics(json::array({{{"range", Range(0, 34, 0, 35)}}}))}},
        {"UTF-8 positions", Init({{"general", {{"positionEncodings", json::array({"utf-8", "utf-16"})}}}}) +
             Frame(Open("cata { elem { name { \xc3\xa9\xf0\x9f\x98\x80 } visi { x } } }")) + End(),
         {Diagnostics(json::array({{{"range", Range(0, 37, 0, 38)}}}))}},
        {"completion of the element's keys", init + Frame(Open("cata { elem {  } }")) + Frame(At(2, "textDocument/completion", 0, 14)) + End(),
         {Diagnostics(json::array()),
          Ok(2, {{"items", {{"@contains", json::array({{{"label", "visi"}, {"detail", "integer, default 1"},
                                                         {"documentation", {{"value", HoverText("elem", "visi")}}}},
                                                        {{"label", "bind"}, {"detail", "rectangle, default all off"}}})}}}})}},
        {"completion of a catalog's first entry and of child tags",
         init + Frame(Open("cata {  elem { }  }")) + Frame(At(2, "textDocument/completion", 0, 7)) +
             Frame(At(3, "textDocument/completion", 0, 17)) + End(),
         {Diagnostics(json::array()), Ok(2, {{"items", json::array({{{"label", "elem"}, {"detail", std::string(kzd::FindKeyDoc("cata", "elem")->type) + ", default required"}}})}}),
          Ok(3, {{"items", {{"@contains", json::array({{{"label", "butn"}}, {{"label", "cata"}}, {{"label", "list"}}, {{"label", "elem"}}})}}}})}},
        {"completion in a widget's block: its own keys first",
         init + Frame(Open("cata { elem { } chkb {  } }")) + Frame(At(2, "textDocument/completion", 0, 23)) + End(),
         {Diagnostics(json::array()),
          Ok(2, {{"items", {{"@contains", json::array({{{"label", "tick"}, {"sortText", "1tick"}, {"detail", "integer, default 0"}},
                                                        {{"label", "text"}, {"sortText", "1text"}}, {{"label", "name"}, {"sortText", "2name"}}})}}}})}},
        {"completion in points, rectangles and values",
         init + Frame(Open("cata { elem { size {  } bind {  } visi {  } } }")) + Frame(At(2, "textDocument/completion", 0, 21)) +
             Frame(At(3, "textDocument/completion", 0, 31)) + Frame(At(4, "textDocument/completion", 0, 41)) + End(),
         {Diagnostics(json::array()), Ok(2, {{"items", json::array({{{"label", "x"}}, {{"label", "y"}}})}}),
          Ok(3, {{"items", json::array({{{"label", "left"}}, {{"label", "top"}}, {{"label", "righ"}}, {{"label", "bott"}}})}}),
          Ok(4, {{"items", json::array()}})}},
        {"tags from the command line and from the initialization options",
         Init(json::object(), {{"tags", json::array({"tggl:keys=on"})}}) + Frame(Open(kWidgets)) +
             Frame(At(2, "textDocument/completion", 3, 8)) + Frame(At(3, "textDocument/completion", 4, 0)) + End(),
         {Diagnostics(json::array({{{"severity", 2}, {"message", "'text' comes after the element's keys, so butn never reads it (skipped); butn reads its own keys ('role', 'text', 'tab') before the element's, or anywhere beside an 'elem { }' block"}}})),
          Ok(2, {{"items", {{"@contains", json::array({{{"label", "on"}, {"sortText", "1on"}}, {{"label", "visi"}}})}}}}),
          Ok(3, {{"items", {{"@contains", json::array({{{"label", "tggl"}}, {{"label", "wdgt"}}})}}}})},
         0,
         {"wdgt"}},
        {"an unknown tag is an error without the setting", init + Frame(Open(kWidgets)) + End(),
         {Diagnostics(json::array({{{"severity", 2}}, {{"range", Range(3, 2, 3, 6)}, {"severity", 1}}}))}},
        {"hover on keys",
         init + Frame(Open("cata {\n  elem { visi { 2 } }\n  chkb { tick { 1 } }\n  cata { elem { } }\n}\n")) +
             Frame(At(2, "textDocument/hover", 1, 10)) + Frame(At(3, "textDocument/hover", 1, 13)) + Frame(At(4, "textDocument/hover", 2, 9)) +
             Frame(At(5, "textDocument/hover", 3, 9)) + Frame(At(6, "textDocument/hover", 1, 15)) + Frame(At(7, "textDocument/hover", 9, 0)) + End(),
         {Diagnostics(json::array()),
          Ok(2, {{"contents", {{"kind", "markdown"}, {"value", HoverText("elem", "visi")}}}, {"range", Range(1, 9, 1, 13)}}),
          Ok(3, {{"contents", {{"value", HoverText("elem", "visi")}}}}),
          Ok(4, {{"contents", {{"value", HoverText("chkb", "tick")}}}, {"range", Range(2, 9, 2, 13)}}),
          Ok(5, {{"contents", {{"value", HoverText("cata", "elem")}}}}), Ok(6, nullptr), Ok(7, nullptr)}},
        {"formatting is fmt's text as one edit", init + Frame(Open("cata{elem{name{main}}\nbutn{text{\"O K\"}}}")) +
             Frame(Request(2, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 2}, {"insertSpaces", true}}}})) + End(),
         {Diagnostics(json::array()),
          Ok(2, json::array({{{"range", Range(0, 0, 1, 18)}, {"newText", kzd::Canonical("cata{elem{name{main}}\nbutn{text{\"O K\"}}}")}}}))}},
        {"no formatting for a layout that does not load, nor for one already formatted",
         init + Frame(Open(kBroken)) + Frame(Request(2, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Change(kzd::Canonical(kClean), 2)) + Frame(Request(3, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array({{{"severity", 1}}})), Ok(2, json::array()), Diagnostics(json::array()), Ok(3, json::array())}},
        {"a document that is not open", init + Frame(At(2, "textDocument/hover", 0, 0)) + Frame(At(3, "textDocument/completion", 0, 0)) + End(),
         {Ok(2, nullptr), Ok(3, {{"isIncomplete", false}, {"items", json::array()}})}},
    };
}

// The answers framed in output, each parsed; a frame that does not parse fails the test.
std::vector<json> Answers(const std::string& output, const char* name) {
    std::vector<json> answers;
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find("\r\n\r\n", at);
        EXPECT_NE(end, std::string::npos) << name;
        if (end == std::string::npos) break;
        const std::string header = output.substr(at, end - at);
        EXPECT_EQ(header.compare(0, 16, "Content-Length: "), 0) << name << ": " << header;
        const size_t length = static_cast<size_t>(std::stoul(header.substr(16)));
        const json m = json::parse(output.substr(end + 4, length), nullptr, false);
        EXPECT_FALSE(m.is_discarded()) << name;
        EXPECT_EQ(m.value("jsonrpc", ""), "2.0") << name;
        answers.push_back(m);
        at = end + 4 + length;
    }
    return answers;
}

void Judge(const Case& c, const std::string& output, int code) {
    std::vector<json> answers = Answers(output, c.name);
    // The initialize and shutdown answers frame the session.
    if (!answers.empty() && answers.front().value("id", json()) == json(1)) {
        EXPECT_TRUE(Matches(json{{"result", {{"capabilities", {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
                                                              {"hoverProvider", true}, {"documentFormattingProvider", true}}}}}},
                            answers.front()))
            << c.name << ": " << answers.front().dump();
        answers.erase(answers.begin());
    }
    if (!answers.empty() && answers.back().value("id", json()) == json(99)) {
        EXPECT_TRUE(Matches(Ok(99, nullptr), answers.back())) << c.name;
        answers.pop_back();
    }
    EXPECT_EQ(answers.size(), c.expected.size()) << c.name << "\n" << output;
    for (size_t i = 0; i < answers.size() && i < c.expected.size(); ++i)
        EXPECT_TRUE(Matches(c.expected[i], answers[i])) << c.name << ": answer " << i << "\nexpected " << c.expected[i].dump()
                                                        << "\nactual   " << answers[i].dump();
    EXPECT_EQ(code, c.exitCode) << c.name;
}

std::vector<kzd::TagOption> Tags(const Case& c) {
    std::vector<kzd::TagOption> tags;
    for (const std::string& t : c.tags) {
        kzd::TagOption tag;
        std::string problem;
        EXPECT_TRUE(kzd::ParseTagOption(t, &tag, &problem)) << problem;
        tags.push_back(tag);
    }
    return tags;
}

class LspTest : public KzdTest {};

TEST_F(LspTest, SessionsInProcessByteByByteAndWhole) {
    for (const Case& c : Cases()) {
        for (const bool bytewise : {false, true}) {
            kzd::LspServer server(Tags(c));
            std::string output;
            if (bytewise) {
                for (size_t i = 0; i < c.input.size() && !server.exited(); ++i) server.Feed(&c.input[i], 1, &output);
            } else {
                server.Feed(c.input.data(), c.input.size(), &output);
            }
            Judge(c, output, server.exitCode());
        }
    }
}

// The real program, its input from a file, its output read through a pipe.
TEST_F(LspTest, SessionsWithTheProgram) {
    for (const Case& c : Cases()) {
        const std::string in = Write(c.input, ".lsp");
        std::string command = KZD_PROGRAM;
#ifdef _WIN32
        // The program's path as a Windows path of the build machine's file system.
        for (char& ch : command) ch = ch == '/' ? '\\' : ch;
        command = "\"Z:" + command + "\"";
#endif
        command += " lsp";
        for (const std::string& t : c.tags) command += " --tag " + t;
        command += " < " + in;
#ifdef _WIN32
        FILE* pipe = _popen(command.c_str(), "rb");
#else
        FILE* pipe = popen(command.c_str(), "r");
#endif
        ASSERT_NE(pipe, nullptr) << command;
        std::string output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
#ifdef _WIN32
        const int code = _pclose(pipe);
#else
        const int status = pclose(pipe);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        Judge(c, output, code);
    }
}

// Whatever a file holds, opened, changed, completed, hovered and formatted: answers that
// parse, and no crash (the sanitizers of the test build watch).
TEST_F(LspTest, AnyFileContent) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& harness : fs::directory_iterator(fs::path(KZ_SOURCE_DIR) / "fuzz")) {
        const fs::path corpus = harness.path() / "corpus";
        if (!fs::is_directory(corpus) || harness.path().filename() == "lsp") continue;
        for (const auto& f : fs::directory_iterator(corpus)) files.push_back(f.path());
    }
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Editors send UTF-8: the bytes that are not are sent as U+FFFD.
        const std::string text = json(bytes.str()).dump(-1, ' ', false, json::error_handler_t::replace);
        const json open = Open(json::parse(text).get<std::string>());
        std::string input = Init() + Frame(open);
        for (int line = 0; line < 4; ++line) {
            for (int character : {0, 3, 9, 40}) {
                input += Frame(At(2, "textDocument/completion", line, character));
                input += Frame(At(3, "textDocument/hover", line, character));
            }
        }
        input += Frame(Request(4, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) + End();
        kzd::LspServer server({});
        std::string output;
        server.Feed(input.data(), input.size(), &output);
        const std::vector<json> answers = Answers(output, file.string().c_str());
        EXPECT_EQ(answers.size(), 2u + 1 + 16 * 2 + 1) << file;
        for (const json& a : answers) EXPECT_FALSE(a.contains("error")) << file << ": " << a.dump();
        EXPECT_EQ(server.exitCode(), 0) << file;
    }
}

}  // namespace
}  // namespace kzdtest
