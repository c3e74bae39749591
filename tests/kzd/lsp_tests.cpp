// kzd lsp: scripted sessions, each a list of messages and the answers expected in order, run
// in-process and against the real program over a pipe.
#include <stdio.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "keys.h"
#include "kzd_fixture.h"
#include "lsp.h"

namespace kzdtest {
namespace {

using json = nlohmann::json;

// Plays scripted JSON-RPC conversations to the language server and judges what it writes back.
// Small builders frame the messages into one input string and state the expected answers as
// partial patterns, and Cases() pairs the two. The same cases go to an LspServer in this process,
// through Feed and Flush, and to the program over pipes; Answers cuts the output into messages and
// Judge compares them. Further tests cover runs of changes, interrupted checks and replayed corpus
// files. Ids 1 and 99 belong to initialize and shutdown, because Judge strips those answers by id.
std::string Raw(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }
// The length in the header counts the bytes of the dumped UTF-8, not its characters. dump() throws
// on a string that is not valid UTF-8, so input that is broken on purpose goes through Raw.
std::string Frame(const json& m) { return Raw(m.dump()); }

// The id can only be an integer here; cases that need another kind of id, or none, build their
// message by hand. Without an argument, params is an empty object and not null.
json Request(int id, const std::string& method, json params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}
// Without an id the message is a notification, which gets no response of its own. What a session
// expects after one is at most a diagnostics message.
json Note(const std::string& method, json params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}
// Two cases spell this URI out inside raw JSON text, so a change here must be made there too;
// otherwise their didOpen would name another document than the requests behind it.
const std::string kUri = "file:///work/main.kzd";
// The document starts at version 1. Typed counts on from there, which is how the tests know the
// version that the last diagnostics must carry.
json Open(const std::string& text) {
    return Note("textDocument/didOpen", {{"textDocument", {{"uri", kUri}, {"languageId", "kzd"}, {"version", 1}, {"text", text}}}});
}
// The change has no range, so its text replaces the whole document. Changes to a part of it are
// written out in the cases, or built by Typed.
json Change(const std::string& text, int version) {
    return Note("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                           {"contentChanges", json::array({{{"text", text}}})}});
}
// Line and character are zero-based. The character counts UTF-16 units unless the session's
// capabilities offer UTF-8 positions.
json At(int id, const std::string& method, int line, int character) {
    return Request(id, method, {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", line}, {"character", character}}}});
}
// Opens a session: the initialize request, with the id 1 by which Judge finds its answer, and then
// the initialized notification. Capabilities are passed only by cases whose answers depend on
// them, such as snippets or UTF-8 positions.
std::string Init(json capabilities = json::object(), json options = nullptr) {
    json params = {{"processId", nullptr}, {"capabilities", capabilities}};
    // The default nullptr becomes a JSON null and is left out, so an ordinary session has no
    // initializationOptions member at all.
    if (!options.is_null()) params["initializationOptions"] = options;
    return Frame(Request(1, "initialize", params)) + Frame(Note("initialized"));
}
// Ends a session in the order that gives exit code 0: shutdown, whose answer has the id 99, and
// then exit.
std::string End() { return Frame(Request(99, "shutdown")) + Frame(Note("exit")); }

// Answers of a session, expected: the answer to initialize, and to shutdown, are left out.
json Ok(int id, json result) { return json{{"id", id}, {"result", result}}; }
// Matches by code alone, since the message of an error is not part of the pattern. The id is null
// where the server could not take one from the message.
json Error(json id, int code) { return json{{"id", id}, {"error", {{"code", code}}}}; }
// The list must have the right length and order, but each entry may name just a few members:
// {"severity": 2} stands for a whole warning. An empty list means that the diagnostics were
// cleared.
json Diagnostics(json list) {
    return json{{"method", "textDocument/publishDiagnostics"}, {"params", {{"uri", kUri}, {"diagnostics", list}}}};
}
json Pos(int line, int character) { return json{{"line", line}, {"character", character}}; }
// The end is exclusive: in "cata { elem { szie { } } }" the key szie takes characters 14 to 17, so
// its range is (0, 14, 0, 18).
json Range(int l0, int c0, int l1, int c1) { return json{{"start", Pos(l0, c0)}, {"end", Pos(l1, c1)}}; }
// Every member of the pattern as in the answer; {"@contains": [...]} an array holding those,
// and with "@without": [...] none of these.
bool Matches(const json& pattern, const json& actual) {
    // This must come before the plain object case, because the wrapper is an object too and would
    // otherwise be looked for as a member named "@contains".
    if (pattern.is_object() && pattern.contains("@contains")) {
        if (!actual.is_array()) return false;
        // Order does not matter here, and one element of the answer may satisfy several patterns.
        // This suits completion lists, where a case names a few items and leaves the rest open.
        for (const json& p : pattern["@contains"]) {
            bool found = false;
            for (const json& a : actual) found = found || Matches(p, a);
            if (!found) return false;
        }
        // Without "@without" the default is an empty array and the loop does nothing. With it, one
        // matching element is enough to fail.
        for (const json& p : pattern.value("@without", json::array())) {
            for (const json& a : actual) {
                if (Matches(p, a)) return false;
            }
        }
        return true;
    }
    // Members of the answer that the pattern does not name are ignored, so a new member in the
    // server's answers breaks no case.
    if (pattern.is_object()) {
        if (!actual.is_object()) return false;
        for (auto it = pattern.begin(); it != pattern.end(); ++it) {
            // The contains() test has to come first: actual is const, and operator[] on a const
            // json with a missing key is undefined. It also keeps a missing member apart from one
            // that is null.
            if (!actual.contains(it.key()) || !Matches(it.value(), actual[it.key()])) return false;
        }
        return true;
    }
    // Arrays are strict where objects are not: same length, same order. A pattern of json::array()
    // therefore means exactly empty.
    if (pattern.is_array()) {
        if (!actual.is_array() || actual.size() != pattern.size()) return false;
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (!Matches(pattern[i], actual[i])) return false;
        }
        return true;
    }
    // Strings, numbers, booleans and null are compared by value, so Ok(6, nullptr) demands a
    // result that is there and is null.
    return pattern == actual;
}

// Semantic tokens as the protocol encodes them, from absolute (line, character, length, type).
enum { kClass, kKey, kString, kNumber, kBrace, kDim };
// Each token becomes five numbers, its position relative to the token before. {0, 0, 4, kClass},
// {0, 5, 1, kBrace}, {1, 2, 4, kKey} gives 0,0,4,0,0, then 0,5,1,4,0, then 1,2,4,1,0. The input
// must be in document order, or the differences turn negative.
json Tokens(const std::vector<std::array<int, 4>>& tokens) {
    json data = json::array();
    int line = 0, character = 0;
    for (const auto& t : tokens) {
        data.push_back(t[0] - line);
        // The start is relative only within a line: from (1, 2) to (1, 7) it is 5, while the first
        // token of a new line keeps its own character.
        data.push_back(t[0] == line ? t[1] - character : t[1]);
        data.push_back(t[2]);
        // The enum's values go out as they are, so their order has to agree with the numbers the
        // server sends for its token types.
        data.push_back(t[3]);
        // The fifth number holds the token's modifiers; the cases expect none.
        data.push_back(0);
        line = t[0];
        character = t[1];
    }
    return data;
}

// Takes the expected text from the key table itself, so rewording a key's description breaks no
// case; what is tested is that the answer carries the text of the right key. The result of the
// lookup is dereferenced unchecked, so block and key must be a documented pair.
std::string HoverText(const char* block, const char* key) { return kzd::KeyHoverMarkdown(*kzd::FindKeyDoc(block, key)); }

// The constructor lets a case leave out the exit code and the tags, which few of them need.
struct Case {
    Case(const char* n, std::string i, std::vector<json> e, int code = 0, std::vector<std::string> t = {})
        : name(n), input(std::move(i)), expected(std::move(e)), exitCode(code), tags(std::move(t)) {}
    // Held as a bare pointer, so it must be a string literal or something else that outlives the
    // case.
    const char* name;
    std::string input;           // the framed messages
    std::vector<json> expected;  // the answers after initialize's, before shutdown's
    // The cases that leave out shutdown, or the exit behind it, expect 1 here.
    int exitCode;
    std::vector<std::string> tags;  // the command line's --tag values
};

const char kBroken[] = "cata {\n  elem { visi { x } }\n}\n";
// Draws no diagnostics. The case with a ranged change counts on 'name' being at characters 14 to
// 18.
const char kClean[] = "cata { elem { name { main } } }\n";
// Holds two separate problems: text behind name in butn, which is a warning, and the tag tggl,
// which is an error until a tag option makes it known. With the option the warning alone is left.
const char kWidgets[] = "cata {\n  elem { }\n  butn { name { ok } text { OK } }\n  tggl { }\n}\n";

// The expected answers are in the order of a session fed a byte at a time, where the server is
// idle after every byte: a didOpen or didChange is followed by its diagnostics before the next
// request is answered. Judge relaxes this for input taken in larger pieces. Apart from 1 and 99,
// ids need to make sense only within their own case.
std::vector<Case> Cases() {
    // Shared by the cases that need no capabilities or options; the others call Init with their
    // own.
    const std::string init = Init();
    // Positions are counted by hand. In "cata { elem { name { é😀 } visi { x } } }" the é is at 21
    // and takes one UTF-16 unit, the emoji takes two, and x lands on 34. In UTF-8 they take two
    // and four bytes, three more in all, so the same x is at 37.
    return {
        {"capabilities", init + End(), {}},
        {"a malformed message gets an error, and the next one its answer",
         init + Raw("{x}") + Raw("[1, 2]") + Raw("{\"jsonrpc\": \"2.0\", \"id\": true, \"method\": \"x\"}") +
             Frame(json{{"jsonrpc", "2.0"}, {"id", 5}}) + "Content-Type: x\r\n\r\n" + "Content-Length: x1\r\n\r\n" +
             Frame(Request(6, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", Pos(0, 0)}})) + End(),
         {Error(nullptr, -32700), Error(nullptr, -32600), Error(nullptr, -32600), Error(5, -32600),
          Error(nullptr, -32700), Error(nullptr, -32700), Ok(6, nullptr)}},
        {"parameters a request cannot use are refused as such",
         init + Frame(Open(kClean)) + Frame(Request(2, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Request(3, "textDocument/hover", {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", "x"}, {"character", 0}}}})) +
             Frame(Request(4, "textDocument/completion", json::array({1, 2}))) +
             Frame(Request(5, "textDocument/completion", {{"position", Pos(0, 0)}})) +
             Frame(Request(6, "textDocument/formatting", {{"textDocument", 5}})) +
             Frame(At(7, "textDocument/hover", -1, 0)) +
             Frame(Request(8, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}, {"options", 3}})) +
             Frame(Note("textDocument/didChange", json::array({1}))) + Frame(At(9, "textDocument/hover", 0, 0)) + End(),
         {Diagnostics(json::array()), Error(2, -32602), Error(3, -32602), Error(4, -32602), Error(5, -32602), Error(6, -32602),
          Error(7, -32602), Error(8, -32602), Ok(9, {{"contents", {{"value", "**cata**: a catalog."}}}})}},
        {"after a header without a length the stream goes on at the next header",
         init + "Content-Type: x\r\n\r\n" + Request(7, "textDocument/hover").dump() + Frame(At(8, "textDocument/hover", 0, 0)) +
             "X: 1\r\ncontent-length: 12x\r\n\r\n{}" + Frame(At(9, "textDocument/hover", 0, 0)) + End(),
         {Error(nullptr, -32700), Ok(8, nullptr), Error(nullptr, -32700), Ok(9, nullptr)}},
        {"a message that is not JSON-RPC 2.0: a request refused, a notification dropped",
         init + Raw(R"({"id": 2, "method": "textDocument/hover", "params": {}})") +
             Raw(R"({"jsonrpc": "1.0", "id": 3, "method": "shutdown"})") +
             Raw(R"({"method": "textDocument/didOpen", "params": {"textDocument": {"uri": "file:///work/main.kzd", "text": "x"}}})") +
             Frame(At(4, "textDocument/completion", 0, 0)) + End(),
         {Error(2, -32600), Error(3, -32600), Ok(4, {{"items", json::array()}})}},
        {"a lone surrogate escape is taken as U+FFFD, a pair as its character",
         init + Raw(R"({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {"uri": "file:///work/main.kzd", "version": 1, "text": "cata{elem{name{\ud800x\ude00\ud83d\ude00\ud800}}}"}}})") +
             Frame(Request(2, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array()),
          Ok(2, json::array({{{"newText", kzd::Canonical("cata{elem{name{\xef\xbf\xbdx\xef\xbf\xbd\xf0\x9f\x98\x80\xef\xbf\xbd}}}")}}}))}},
        {"highlighting: tags, keys, values and braces, a skipped entry dimmed whole, a value across lines in pieces",
         init + Frame(Open("cata {\n  elem { szie { 1 } name { \"a\nb\" } }\n}")) +
             Frame(Request(2, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Request(3, "textDocument/semanticTokens/range", {{"textDocument", {{"uri", kUri}}}, {"range", Range(1, 9, 1, 16)}})) +
             Frame(Request(4, "textDocument/semanticTokens/range", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Request(5, "textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}, {"range", 7}})) + End(),
         {Diagnostics(json::array({{{"severity", 2}}})),
          Ok(2, {{"data", Tokens({{0, 0, 4, kClass}, {0, 5, 1, kBrace}, {1, 2, 4, kKey}, {1, 7, 1, kBrace},
                                  {1, 9, 4, kDim}, {1, 14, 1, kDim}, {1, 16, 1, kDim}, {1, 18, 1, kDim},
                                  {1, 20, 4, kKey}, {1, 25, 1, kBrace}, {1, 28, 1, kString}, {2, 0, 1, kString},
                                  {2, 3, 1, kBrace}, {2, 5, 1, kBrace}, {3, 0, 1, kBrace}})}}),
          Ok(3, {{"data", Tokens({{1, 9, 4, kDim}, {1, 14, 1, kDim}})}}), Error(4, -32602), Ok(5, {{"data", {{"@contains", json::array({0, 4})}}}})}},
        {"the outline: the element tree by name, or by tag; folding of blocks over lines",
         init + Frame(Open("cata {\n  elem { name { main } }\n  butn { name { ok } }\n  cata {\n    elem { name { box } }\n    labl { }\n  }\n}\n")) +
             Frame(Request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Request(3, "textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array()),
          Ok(2, json::array({{{"name", "main"}, {"detail", "cata"}, {"kind", 3}, {"range", Range(0, 0, 7, 1)}, {"selectionRange", Range(0, 0, 0, 4)},
                              {"children", json::array({{{"name", "ok"}, {"detail", "butn"}, {"kind", 5}, {"range", Range(2, 2, 2, 22)}, {"children", json::array()}},
                                                        {{"name", "box"}, {"kind", 3}, {"range", Range(3, 2, 6, 3)},
                                                         {"children", json::array({{{"name", "labl"}, {"kind", 5}, {"range", Range(5, 4, 5, 12)}}})}}})}}})),
          Ok(3, json::array({{{"startLine", 0}, {"endLine", 7}}, {{"startLine", 3}, {"endLine", 6}}}))}},
        {"quick fixes: the key meant, a widget's own key moved first, an element key moved into the elem block",
         init + Frame(Open("cata { elem { } butn { name { b } text { B } } chkb { elem { } name { x } } labl { txet { A } } }")) +
             Frame(Request(2, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 0, 99)}, {"context", {{"diagnostics", json::array()}}}})) +
             Frame(Request(3, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 85, 0, 85)}, {"context", {{"diagnostics", json::array()}}}})) +
             Frame(Request(4, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 0, 5)}})) +
             Frame(Request(5, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array({{{"severity", 2}}, {{"severity", 2}}, {{"severity", 2}}})),
          Ok(2, json::array({{{"title", "Move 'text' before the element's keys"}, {"kind", "quickfix"},
                              {"edit", {{"changes", {{kUri, json::array({{{"range", Range(0, 23, 0, 23)}, {"newText", "text { B } "}},
                                                                         {{"range", Range(0, 34, 0, 45)}, {"newText", ""}}})}}}}}},
                             {{"title", "Move 'name' into the 'elem { }' block"},
                              {"edit", {{"changes", {{kUri, json::array({{{"range", Range(0, 61, 0, 61)}, {"newText", "name { x } "}},
                                                                         {{"range", Range(0, 63, 0, 74)}, {"newText", ""}}})}}}}}},
                             {{"title", "Change 'txet' to 'text'"},
                              {"diagnostics", json::array({{{"range", Range(0, 83, 0, 87)}, {"severity", 2}}})},
                              {"edit", {{"changes", {{kUri, json::array({{{"range", Range(0, 83, 0, 87)}, {"newText", "text"}}})}}}}}}})),
          Ok(3, json::array({{{"title", "Change 'txet' to 'text'"}}})), Ok(4, json::array()), Error(5, -32602)}},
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
        {"a change that fails part of the way keeps what it changed, and it is checked",
         init + Frame(Open("cata { elem { szie { } } }")) + Frame(Request(2, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 0, 30)}})) +
             Frame(Note("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                                  {"contentChanges", json::array({{{"range", Range(0, 0, 0, 0)}, {"text", "cata { elem { } }\n"}}, {{"range", 5}, {"text", "x"}}})}})) +
             Frame(Request(3, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(1, 0, 1, 30)}})) + End(),
         {Diagnostics(json::array({{{"severity", 2}}})),
          Ok(2, json::array({{{"title", "Change 'szie' to 'size'"}, {"edit", {{"changes", {{kUri, json::array({{{"range", Range(0, 14, 0, 18)}}})}}}}}}})),
          Diagnostics(json::array({{{"message", "the layout ended at the '}' before this: what follows is not read"}}})), Ok(3, json::array())}},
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
        {"completion leaves out the keys a block holds and those its class would skip there",
         init + Frame(Open("cata { elem { visi { 1 }  } butn { name { b }  } chkb { elem { }  } }")) +
             Frame(At(2, "textDocument/completion", 0, 25)) + Frame(At(3, "textDocument/completion", 0, 46)) +
             Frame(At(4, "textDocument/completion", 0, 65)) + Frame(At(5, "textDocument/completion", 0, 68)) + End(),
         {Diagnostics(json::array()),
          Ok(2, {{"items", {{"@contains", json::array({{{"label", "name"}}})}, {"@without", json::array({{{"label", "visi"}}})}}}}),
          Ok(3, {{"items", {{"@contains", json::array({{{"label", "size"}}})}, {"@without", json::array({{{"label", "name"}}, {{"label", "text"}}})}}}}),
          Ok(4, {{"items", {{"@contains", json::array({{{"label", "tick"}}, {{"label", "text"}}})}, {"@without", json::array({{{"label", "name"}}, {{"label", "elem"}}})}}}}),
          Ok(5, {{"items", {{"@contains", json::array({{{"label", "butn"}}, {{"label", "chkb"}}})}}}})}},
        {"completion as snippets where the client takes them",
         Init({{"textDocument", {{"completion", {{"completionItem", {{"snippetSupport", true}}}}}}}}) +
             Frame(Open("cata { elem {  }  }")) + Frame(At(2, "textDocument/completion", 0, 14)) + Frame(At(3, "textDocument/completion", 0, 17)) + End(),
         {Diagnostics(json::array()),
          Ok(2, {{"items", {{"@contains", json::array({{{"label", "visi"}, {"insertText", "visi { $0 }"}, {"insertTextFormat", 2}}})}}}}),
          Ok(3, {{"items", {{"@contains", json::array({{{"label", "cata"}, {"insertText", "cata { elem { $0 } }"}},
                                                       {{"label", "labl"}, {"insertText", "labl { $0 }"}}})}}}})}},
        {"tags from the command line and from the initialization options",
         Init(json::object(), {{"tags", json::array({"tggl:keys=on"})}}) + Frame(Open(kWidgets)) +
             Frame(At(2, "textDocument/completion", 3, 8)) + Frame(At(3, "textDocument/completion", 4, 0)) + End(),
         {Diagnostics(json::array({{{"severity", 2}, {"message", "'text' comes after the element's keys, so butn never reads it (skipped); butn reads its own keys ('role', 'text', 'description', 'tab') before the element's, or anywhere beside an 'elem { }' block"}}})),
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
        {"hover on a child's tag, on a point's and a rectangle's entries, and on a misspelt key with the key meant",
         init + Frame(Open("cata {\n  elem { size { x { 1 } } bind { righ { 1 } } }\n  chkb { txet { a } }\n}\n")) +
             Frame(At(2, "textDocument/hover", 2, 3)) + Frame(At(3, "textDocument/hover", 1, 16)) + Frame(At(4, "textDocument/hover", 1, 33)) +
             Frame(At(5, "textDocument/hover", 2, 10)) + End(),
         {Diagnostics(json::array({{{"severity", 2}}})),
          Ok(2, {{"contents", {{"value", "**chkb**: the sample widget chkb.\n\nIts own keys: `text`, `tick`, `description`, `tab`, read before the element's."}}}, {"range", Range(2, 2, 2, 6)}}),
          Ok(3, {{"contents", {{"value", "**x** (integer): the width, in design units."}}}}),
          Ok(4, {{"contents", {{"value", "**righ** (integer, default 0): nonzero anchors the element's right edge to its container's right edge when the tree is fitted."}}}}),
          Ok(5, {{"contents", {{"value", "**txet** is not a key chkb reads: the loader skips it. Did you mean **text**?\n\n---\n\n" + HoverText("chkb", "text")}}},
                 {"range", Range(2, 9, 2, 13)}})}},
        {"formatting is fmt's text as one edit", init + Frame(Open("cata{elem{name{main}}\nbutn{text{\"O K\"}}}")) +
             Frame(Request(2, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}, {"options", {{"tabSize", 2}, {"insertSpaces", true}}}})) + End(),
         {Diagnostics(json::array()),
          Ok(2, json::array({{{"range", Range(0, 0, 1, 18)}, {"newText", kzd::Canonical("cata{elem{name{main}}\nbutn{text{\"O K\"}}}")}}}))}},
        {"no formatting for a layout that does not load, nor for one already formatted",
         init + Frame(Open(kBroken)) + Frame(Request(2, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) +
             Frame(Change(kzd::Canonical(kClean), 2)) + Frame(Request(3, "textDocument/formatting", {{"textDocument", {{"uri", kUri}}}})) + End(),
         {Diagnostics(json::array({{{"severity", 1}}})), Ok(2, json::array()), Diagnostics(json::array()), Ok(3, json::array())}},
        {"range formatting: the entries the range touches, of the innermost block holding it, whole lines where they stand alone",
         init + Frame(Open("cata {\n  elem { name { main } }\n    butn{text{OK}  name{ok}}\n  labl {   text { a } }\n}\n")) +
             Frame(Request(2, "textDocument/rangeFormatting", {{"textDocument", {{"uri", kUri}}}, {"range", Range(2, 5, 2, 5)}, {"options", {{"tabSize", 4}, {"insertSpaces", true}}}})) +
             Frame(Request(3, "textDocument/rangeFormatting", {{"textDocument", {{"uri", kUri}}}, {"range", Range(1, 0, 3, 3)}})) +
             Frame(Request(4, "textDocument/rangeFormatting", {{"textDocument", {{"uri", kUri}}}, {"range", Range(1, 9, 1, 10)}})) +
             Frame(Change("cata { elem { } butn{text{OK}} labl{text{x}} }", 2)) +
             Frame(Request(5, "textDocument/rangeFormatting", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 17, 0, 17)}})) + End(),
         {Diagnostics(json::array()),
          Ok(2, json::array({{{"range", Range(2, 0, 3, 0)}, {"newText", "  butn { text { OK } name { ok } }\n"}}})),
          Ok(3, json::array({{{"range", Range(1, 0, 4, 0)}, {"newText", "  elem { name { main } }\n  butn { text { OK } name { ok } }\n  labl { text { a } }\n"}}})),
          Ok(4, json::array()), Diagnostics(json::array()),
          Ok(5, json::array({{{"range", Range(0, 16, 0, 30)}, {"newText", "butn { text { OK } }"}}}))}},
        {"a document that is not open", init + Frame(At(2, "textDocument/hover", 0, 0)) + Frame(At(3, "textDocument/completion", 0, 0)) + End(),
         {Ok(2, nullptr), Ok(3, {{"isIncomplete", false}, {"items", json::array()}})}},
    };
}

// The answers framed in output, each parsed; a frame that does not parse fails the test.
std::vector<json> Answers(const std::string& output, const char* name) {
    // Starts at offset 0 and takes one frame per round, until the output is used up exactly. For a
    // header of 18 characters and a length of 38, the body runs from 22 to 60 and the next header
    // is looked for at 60.
    std::vector<json> answers;
    size_t at = 0;
    while (at < output.size()) {
        const size_t end = output.find("\r\n\r\n", at);
        EXPECT_NE(end, std::string::npos) << name;
        // An EXPECT does not leave the function, so the loop has to be left by hand; with end at
        // npos the offsets below would be meaningless.
        if (end == std::string::npos) break;
        const std::string header = output.substr(at, end - at);
        // The 16 characters compared are the field's name, the colon and one space. Here the
        // spelling is fixed, although the server itself is sent a lower-case header in one case.
        EXPECT_EQ(header.compare(0, 16, "Content-Length: "), 0) << name << ": " << header;
        // Throws when the header is too short or has no digits behind the name, which ends the
        // test there.
        const size_t length = static_cast<size_t>(std::stoul(header.substr(16)));
        // With exceptions off, a bad body gives a discarded value that the next check reports
        // under the case's name. substr stops at the end of the output, so a body cut short shows
        // up as a parse failure.
        const json m = json::parse(output.substr(end + 4, length), nullptr, false);
        EXPECT_FALSE(m.is_discarded()) << name;
        EXPECT_EQ(m.value("jsonrpc", ""), "2.0") << name;
        answers.push_back(m);
        // Steps by the declared length and does not search for the next header, so a wrong
        // Content-Length misplaces the next round and fails its header check.
        at = end + 4 + length;
    }
    return answers;
}

// exact: the answers in the order given. Otherwise the run of the input was taken in larger
// pieces, in which the server checks a document once for all the changes of a piece, after
// answering the piece's requests: the requests' answers are those given, in order, and the
// diagnostics are fewer or as many, the last of them the last given.
void Judge(const Case& c, const std::string& output, int code, bool exact = true) {
    // Works on a copy of the answers from which the session's frame is removed, so that what is
    // left lines up with c.expected index by index.
    std::vector<json> answers = Answers(output, c.name);
    // The initialize and shutdown answers frame the session.
    if (!answers.empty() && answers.front().value("id", json()) == json(1)) {
        // A partial pattern: the capabilities named must be there, and others may be added freely.
        // A change value of 2 announces incremental changes, on which the ranged didChange cases
        // depend.
        EXPECT_TRUE(Matches(json{{"result", {{"capabilities", {{"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                                                              {"hoverProvider", true}, {"documentFormattingProvider", true}}}}}},
                            answers.front()))
            << c.name << ": " << answers.front().dump();
        // Only the type is checked, so a new version number needs no change here. answers is not
        // const, so a missing member reads as null and fails the check.
        EXPECT_TRUE(answers.front()["result"]["serverInfo"]["version"].is_string()) << c.name;
        EXPECT_EQ(answers.front()["result"]["capabilities"]["experimental"]["formattingIndentation"], "two spaces, fixed") << c.name;
        answers.erase(answers.begin());
    }
    // A notification has no id and reads as null here, so it is not mistaken for the shutdown
    // answer. A case that sends shutdown under another id, to test what comes after it, keeps that
    // answer in its expected list.
    if (!answers.empty() && answers.back().value("id", json()) == json(99)) {
        EXPECT_TRUE(Matches(Ok(99, nullptr), answers.back())) << c.name;
        answers.pop_back();
    }
    // A copy, because the diagnostics are taken out of it below when the order is not exact.
    std::vector<json> expected = c.expected;
    if (!exact) {
        // Returns the messages that have an id and appends the rest to diagnostics, keeping the
        // order within both groups. An error answered with a null id still has the member, so it
        // counts as a response.
        auto split = [](const std::vector<json>& all, std::vector<json>* diagnostics) {
            std::vector<json> responses;
            for (const json& m : all) (m.contains("id") ? responses : *diagnostics).push_back(m);
            return responses;
        };
        std::vector<json> diagnostics, expectedDiagnostics;
        // split builds a new vector before the assignment replaces answers, so reading and
        // overwriting the same variable does not clash.
        answers = split(answers, &diagnostics);
        expected = split(expected, &expectedDiagnostics);
        // Changes checked together publish once, so there may be fewer messages than listed but
        // not more.
        EXPECT_LE(diagnostics.size(), expectedDiagnostics.size()) << c.name << "\n" << output;
        // Merging may not lose them altogether: if the case lists diagnostics, at least one
        // message must come, and if it lists none, none may.
        EXPECT_EQ(diagnostics.empty(), expectedDiagnostics.empty()) << c.name << "\n" << output;
        if (!diagnostics.empty() && !expectedDiagnostics.empty()) {
            // Only the last state counts. The case that opens, changes twice and closes lists four
            // messages; a run may publish just one, and it has to match the empty list that
            // follows the close.
            EXPECT_TRUE(Matches(expectedDiagnostics.back(), diagnostics.back()))
                << c.name << ": the last diagnostics\nexpected " << expectedDiagnostics.back().dump() << "\nactual   " << diagnostics.back().dump();
        }
    }
    // Reports a wrong count with the whole output. The loop below is bounded by both sizes, so it
    // still compares what there is without reading past either vector.
    EXPECT_EQ(answers.size(), expected.size()) << c.name << "\n" << output;
    for (size_t i = 0; i < answers.size() && i < expected.size(); ++i)
        EXPECT_TRUE(Matches(expected[i], answers[i])) << c.name << ": answer " << i << "\nexpected " << expected[i].dump()
                                                      << "\nactual   " << answers[i].dump();
    // Checked for complete sessions and broken ones alike, and in both modes.
    EXPECT_EQ(code, c.exitCode) << c.name;
}

// Parses the tags with kzd's own ParseTagOption, so a case writes them as they stand behind --tag;
// SessionsWithTheProgram passes the same strings on the command line.
std::vector<kzd::TagOption> Tags(const Case& c) {
    std::vector<kzd::TagOption> tags;
    for (const std::string& t : c.tags) {
        kzd::TagOption tag;
        std::string problem;
        // A fatal ASSERT can be used only in a function returning void, so a bad option is
        // reported here and its tag is still added.
        EXPECT_TRUE(kzd::ParseTagOption(t, &tag, &problem)) << problem;
        tags.push_back(tag);
    }
    return tags;
}

// Gives the tests Write, whose scratch files are removed in TearDown. The class name becomes part
// of those files' names.
class LspTest : public KzdTest {};

// Runs each case twice, first with its input in one piece and then a byte at a time. The second
// run puts a break at every possible place: inside a header, between the \r and \n of its end, and
// within a UTF-8 sequence.
TEST_F(LspTest, SessionsInProcessByteByByteAndWhole) {
    for (const Case& c : Cases()) {
        for (const bool bytewise : {false, true}) {
            // Each run needs a server of its own: a second initialize is an error, and open
            // documents would carry over.
            kzd::LspServer server(Tags(c));
            std::string output;
            // Between pieces the input is idle: the server checks what changed.
            if (bytewise) {
                // Input behind the exit message is not fed, as the session is over by then.
                for (size_t i = 0; i < c.input.size() && !server.exited(); ++i) {
                    server.Feed(&c.input[i], 1, &output);
                    // Flushing after every byte means that each change is checked before the next
                    // message is complete. That is what makes the order of the answers exact in
                    // this mode.
                    if (!server.exited()) server.Flush(&output);
                }
            } else {
                server.Feed(c.input.data(), c.input.size(), &output);
                // Reached by the session that ends without an exit message. In the others the
                // whole conversation, with its diagnostics, has to come out of the one Feed.
                if (!server.exited()) server.Flush(&output);
            }
            // The bytewise run doubles as the exact flag: only there is the order of diagnostics
            // and responses fixed.
            Judge(c, output, server.exitCode(), bytewise);
        }
    }
}

// Typing: change k inserts one character at the end of the first line, as editors send it.
json Typed(int k) {
    // k starts at 1. The first z goes to character 7, right before elem in "cata { elem { } }",
    // the second to 8, behind the first, and so on; the changes make sense only in this order.
    // Version k + 1 follows the version 1 sent by Open.
    return Note("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", k + 1}}},
                                           {"contentChanges", json::array({{{"range", Range(0, 6 + k, 0, 6 + k)}, {"text", "z"}}})}});
}

// A run of changes that arrives at once is checked once, for its newest text, and a request
// behind it is answered before that check.
TEST_F(LspTest, ARunOfChangesIsCheckedOnceAfterTheRequests) {
    kzd::LspServer server({});
    std::string input = Init() + Frame(Open("cata { elem { } }"));
    std::string output;
    server.Feed(input.data(), input.size(), &output);
    // Gets the check of the opened document out of the way, so that what is counted from here on
    // comes from the changes alone.
    server.Flush(&output);
    output.clear();
    input.clear();
    // All fifty changes go into one buffer, so the server sees them without an idle moment in
    // between.
    for (int k = 1; k <= 50; ++k) input += Frame(Typed(k));
    // Character 60 exists only once the changes are applied: they lengthen the line from 17 to 67
    // characters. The request is thus answered from the new text although that text is not checked
    // yet.
    input += Frame(At(2, "textDocument/completion", 0, 60));
    server.Feed(input.data(), input.size(), &output);
    std::vector<json> answers = Answers(output, "changes");
    // Feed without Flush must give the completion answer and nothing else; diagnostics here would
    // mean that a change was checked ahead of the request. Fatal, because the next line reads the
    // first element.
    ASSERT_EQ(answers.size(), 1u) << output;
    EXPECT_EQ(answers[0].value("id", 0), 2);
    output.clear();
    // True means that the check ran to its end and none is left to make.
    EXPECT_TRUE(server.Flush(&output));
    answers = Answers(output, "changes");
    ASSERT_EQ(answers.size(), 1u) << output;
    // "cata {zzz...z elem { } }": the root's first entry is no elem block.
    EXPECT_TRUE(Matches(Diagnostics(json::array({{{"severity", 1}}})), answers[0])) << answers[0].dump();
    // Version 1 from Open plus fifty changes: the single check was made for the newest text and
    // not for one in between.
    EXPECT_EQ(answers[0]["params"]["version"], 51);
    output.clear();
    // With nothing changed a flush has no work, yet it still answers true, so a caller can tell an
    // idle server from an interrupted one.
    EXPECT_TRUE(server.Flush(&output));
    EXPECT_EQ(output, "") << "nothing changed since";
}

// A check gives way when newer input waits, publishes nothing, and is made again later.
TEST_F(LspTest, ACheckGivesWayToNewerInput) {
    // Large enough that the check asks for an interrupt more than once on its way. Each of the
    // 3000 blocks holds one misspelt key and so adds one warning.
    std::string big = "cata { elem { }";
    for (int i = 0; i < 3000; ++i) big += " elem { szie { } }";
    big += " }";
    kzd::LspServer server({});
    const std::string input = Init() + Frame(Open(big));
    std::string output;
    // Feed alone leaves the document unchecked. Clearing the output drops the answer to
    // initialize, so that whatever appears later comes from Flush.
    server.Feed(input.data(), input.size(), &output);
    output.clear();
    int asked = 0;
    // The first question is answered with no and the later ones with yes, which lets the check
    // begin and then stops it. The callback refers to the local counter.
    server.SetInterrupt([&asked] { return ++asked > 1; });
    // False tells the caller that a check is still due.
    EXPECT_FALSE(server.Flush(&output));
    // A check that was cut off must not leave part of a list behind, as the client would take it
    // for the complete one.
    EXPECT_EQ(output, "");
    // At least two questions show that the check asks while it works and not just once before it
    // starts.
    EXPECT_GE(asked, 2);
    server.SetInterrupt([] { return false; });
    // No new change is sent in between: the interrupted document stayed due, and this flush takes
    // it up by itself.
    EXPECT_TRUE(server.Flush(&output));
    const std::vector<json> answers = Answers(output, "after");
    ASSERT_EQ(answers.size(), 1u);
    // The full 3000 show that the warnings from before the interruption are neither lost nor
    // counted twice.
    EXPECT_EQ(answers[0]["params"]["diagnostics"].size(), 3000u);
}

// The program with pipes for its standard input and output; a thread takes its output as it
// comes, so that neither side waits on the other.
class PipedProgram {
public:
    // Starts the program with its input and output on pipes and its error stream shared with the
    // test. On failure started() stays false, and the object must then not be sent to or finished.
    PipedProgram() {
#ifdef _WIN32
        // TRUE makes both ends of the pipes inheritable, which the program's ends must be.
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE inRead = nullptr, outWrite = nullptr;
        if (!CreatePipe(&inRead, &in_, &sa, 0) || !CreatePipe(&out_, &outWrite, &sa, 0)) return;
        // The test's own ends must not be inherited. If the program held a copy of in_, closing it
        // in Finish would not end its input, and both sides would wait on each other.
        SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        // Without this flag the three handles below are ignored.
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string command = KZD_PROGRAM;
        for (char& ch : command) ch = ch == '/' ? '\\' : ch;
        // The quotes keep a path with spaces in one piece.
        command = "\"Z:" + command + "\" lsp";
        PROCESS_INFORMATION pi = {};
        // The TRUE lets the program inherit the handles. The command goes in through a pointer to
        // non-const characters, hence the string's own buffer.
        started_ = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi) != 0;
        // The program has its own copies by now. If the test kept outWrite open, the reader would
        // not see the end of the output when the program exits.
        CloseHandle(inRead);
        CloseHandle(outWrite);
        if (started_) {
            process_ = pi.hProcess;
            // Only the process handle is needed later, for the wait and the exit code in Finish.
            CloseHandle(pi.hThread);
        }
#else
        // In each pair, index 0 is the end to read from and 1 the end to write to.
        int toServer[2], fromServer[2];
        if (pipe(toServer) != 0 || pipe(fromServer) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toServer[0], 0);
            dup2(fromServer[1], 1);
            // The child must drop its copy of the writing end of its own input, or it would not
            // see that input end when the test closes it.
            close(toServer[1]);
            close(fromServer[0]);
            // A pending alarm survives exec, so a program that hangs is killed after 60 seconds
            // and Finish returns -1, where the test would otherwise wait forever.
            alarm(60);
            execl(KZD_PROGRAM, KZD_PROGRAM, "lsp", static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit leaves out the exit handlers and stdio buffers
            // copied from the test process, which would otherwise run or be written twice. 127 is
            // the shell's code for a command that was not found.
            _exit(127);
        }
        close(toServer[0]);
        // While the test held this end open, the reader would wait for more output even after the
        // program has ended.
        close(fromServer[1]);
        in_ = toServer[1];
        out_ = fromServer[0];
        // Says that the fork worked, not that the program could be run; a failed execl shows up as
        // exit code 127 in Finish.
        started_ = pid_ > 0;
#endif
        // Comes last, because the thread reads out_ as soon as it runs. From here on Finish has to
        // be called before the object goes away.
        if (started_) reader_ = std::thread([this] { Read(); });
    }
    bool started() const { return started_; }
    // May block while the pipe is full. The reader thread goes on emptying the other pipe
    // meanwhile, so the program is not stuck on its output and can return to its input.
    void Send(const std::string& bytes) {
#ifdef _WIN32
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(in_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
#else
        // A write of fewer bytes counts as a failure and is not continued.
        EXPECT_EQ(write(in_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
#endif
    }
    // Ends the input, waits for the program: its exit code and all it wrote.
    int Finish(std::string* output) {
#ifdef _WIN32
        CloseHandle(in_);
        // Returns once the program has closed its output. Only then may out_ be closed and output_
        // be read, since the thread uses both.
        reader_.join();
        CloseHandle(out_);
        // Waits 60 seconds at most, the time that the alarm allows on the other systems.
        WaitForSingleObject(process_, 60000);
        DWORD code = 1;
        GetExitCodeProcess(process_, &code);
        CloseHandle(process_);
#else
        // The end of input is the first step: a program that still waits for input would not end,
        // and the join below would not return.
        close(in_);
        // The thread ends with the program's output. Before this, output_ and out_ still belong to
        // it.
        reader_.join();
        close(out_);
        int status = 0;
        // Collects the exit status and removes the finished child from the process table.
        waitpid(pid_, &status, 0);
        // A program ended by a signal, the alarm's among them, has no exit code and gives -1,
        // which no case expects.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        *output = output_;
        return static_cast<int>(code);
    }

private:
    // Runs on the reader thread and collects all output until the program's end of the pipe is
    // closed.
    void Read() {
        char buffer[65536];
        for (;;) {
#ifdef _WIN32
            DWORD n = 0;
            // When the other end is closed ReadFile fails, so a failure is the usual way out of
            // the loop.
            if (!ReadFile(out_, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
#else
            const ssize_t n = read(out_, buffer, sizeof buffer);
            // 0 is the end of the output and a negative value an error; both end the loop.
            if (n <= 0) break;
#endif
            output_.append(buffer, static_cast<size_t>(n));
        }
    }
#ifdef _WIN32
    HANDLE in_ = nullptr, out_ = nullptr, process_ = nullptr;
#else
    int in_ = -1, out_ = -1;
    pid_t pid_ = -1;
#endif
    bool started_ = false;
    // Joinable from the constructor until Finish. Destroying a std::thread that is still joinable
    // ends the whole process, so a program that was started has to be finished.
    std::thread reader_;
    // Written by the reader thread without a lock, and read by Finish after the join.
    std::string output_;
};

// The program on pipes, its input arriving a change at a time while it checks (each check
// then gives way to the next change): every request is answered, in order, and the last
// diagnostics are those of the newest text.
TEST_F(LspTest, TheProgramKeepsUpWithChangesOnAPipe) {
    PipedProgram program;
    ASSERT_TRUE(program.started());
    // The first line holds the catalog's elem block and the other 2000 lines a warning each, so
    // that a check takes long enough for input to arrive during it.
    std::string big = "cata { elem { }";
    for (int i = 0; i < 2000; ++i) big += "\n elem { szie { } }";
    big += " }";
    program.Send(Init() + Frame(Open(big)));
    for (int k = 1; k <= 20; ++k) {
        program.Send(Frame(Typed(k)));
        if (k % 5 == 0) program.Send(Frame(At(100 + k, "textDocument/hover", 1, 3)));
        // The pause lets the changes arrive one by one while a check is running, where they would
        // otherwise pile up into a single piece.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    program.Send(End());
    std::string output;
    EXPECT_EQ(program.Finish(&output), 0);
    std::vector<int> ids;
    json last;
    for (const json& m : Answers(output, "pipe")) {
        // Collects the ids in the order of arrival and keeps just the last notification. How many
        // checks finish along the way depends on timing, so their number is not tested.
        if (m.contains("id")) ids.push_back(m["id"].get<int>());
        else last = m;
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 105, 110, 115, 120, 99}));
    // last is still null if no diagnostics came at all.
    ASSERT_TRUE(last.is_object());
    // Version 1 from Open plus twenty changes. An older number would mean that the newest text was
    // left unchecked.
    EXPECT_EQ(last["params"]["version"], 21);
    // The inserted letters make the root's first entry something other than elem. That one error
    // takes the place of the 2000 warnings.
    EXPECT_EQ(last["params"]["diagnostics"].size(), 1u) << "the root's first entry is no elem block";
}

// The real program, its input from a file, its output read through a pipe.
TEST_F(LspTest, SessionsWithTheProgram) {
    for (const Case& c : Cases()) {
        // The input goes through a file because a stream from popen runs one way only, and here it
        // is used for the output.
        const std::string in = Write(c.input, ".lsp");
        std::string command = KZD_PROGRAM;
#ifdef _WIN32
        // The program's path as a Windows path of the build machine's file system.
        for (char& ch : command) ch = ch == '/' ? '\\' : ch;
        command = "\"Z:" + command + "\"";
#endif
        command += " lsp";
        // The tags reach the shell without quotes, so a case's tag must not hold spaces or
        // characters special to the shell.
        for (const std::string& t : c.tags) command += " --tag " + t;
        command += " < " + in;
#ifdef _WIN32
        // Binary mode matters: in text mode each \r\n would arrive as \n, and Answers would find
        // no end of a header and wrong lengths.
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
        // pclose gives a wait status and not the exit code itself, so it is unpacked as in Finish.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        // How the input is cut into pieces is up to the program and the system here, so the order
        // of the diagnostics is not held to be exact.
        Judge(c, output, code, false);
    }
}

// The language server fuzzer's corpus, replayed as the harness feeds it (pieces sized by the
// first byte, a check after each, every third one giving way): frames that parse, and no
// crash under the sanitizers.
TEST_F(LspTest, TheFuzzersCorpusReplays) {
    namespace fs = std::filesystem;
    size_t replayed = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KZ_SOURCE_DIR) / "fuzz" / "lsp" / "corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        // An empty file has no first byte to take the piece size from.
        if (data.empty()) continue;
        // Gives pieces of 1 to 256 bytes. The cast to unsigned char comes first because a plain
        // char may be signed: the byte 0xff would become -1, the piece size 0, and the loop below
        // would not advance.
        const size_t piece = static_cast<size_t>(static_cast<unsigned char>(data[0])) + 1;
        kzd::LspServer server({});
        unsigned asked = 0;
        // The count runs on through the whole file, so interrupts fall at different points of the
        // checks.
        server.SetInterrupt([&asked] { return ++asked % 3 == 0; });
        std::string output;
        // Starts at 1, as the first byte is the piece size and not part of the input.
        for (size_t at = 1; at < data.size() && !server.exited(); at += piece) {
            server.Feed(data.data() + at, std::min(piece, data.size() - at), &output);
            // The result is ignored: a check that gave way stays due and gets another chance after
            // the next piece.
            if (!server.exited()) server.Flush(&output);
        }
        // Called for the checks it makes on the framing; what the answers say is left open.
        Answers(output, entry.path().string().c_str());
        ++replayed;
    }
    // Without this, an empty corpus directory would let the test pass having replayed nothing.
    EXPECT_GT(replayed, 0u);
}

// Whatever a file holds, opened, changed, completed, hovered and formatted: answers that
// parse, and no crash (the sanitizers of the test build watch).
TEST_F(LspTest, AnyFileContent) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& harness : fs::directory_iterator(fs::path(KZ_SOURCE_DIR) / "fuzz")) {
        const fs::path corpus = harness.path() / "corpus";
        // The lsp corpus holds a size byte and framed messages, and TheFuzzersCorpusReplays covers
        // it. The files of the other harnesses are used here as the text of a document.
        if (!fs::is_directory(corpus) || harness.path().filename() == "lsp") continue;
        for (const auto& f : fs::directory_iterator(corpus)) files.push_back(f.path());
    }
    // An empty list would let the loop below pass without testing a file.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Editors send UTF-8: the bytes that are not are sent as U+FFFD.
        const std::string text = json(bytes.str()).dump(-1, ' ', false, json::error_handler_t::replace);
        // The dump above gives a quoted JSON string with U+FFFD for the bad bytes; parsing it
        // gives back plain text that is valid UTF-8. Without this round trip Frame would throw on
        // such a file.
        const json open = Open(json::parse(text).get<std::string>());
        std::string input = Init() + Frame(open);
        // Four lines by four characters make 16 positions. Many of them lie past the end of a line
        // or of the text, and they must be answered all the same.
        for (int line = 0; line < 4; ++line) {
            for (int character : {0, 3, 9, 40}) {
                input += Frame(At(2, "textDocument/completion", line, character));
                input += Frame(At(3, "textDocument/hover", line, character));
            }
        }
        // These requests need nothing but the document. The range requests below may reach past
        // its end as well.
        for (const char* method : {"textDocument/formatting", "textDocument/semanticTokens/full", "textDocument/documentSymbol",
                                   "textDocument/foldingRange"})
            input += Frame(Request(4, method, {{"textDocument", {{"uri", kUri}}}}));
        input += Frame(Request(5, "textDocument/codeAction", {{"textDocument", {{"uri", kUri}}}, {"range", Range(0, 0, 9, 0)}}));
        input += Frame(Request(6, "textDocument/rangeFormatting", {{"textDocument", {{"uri", kUri}}}, {"range", Range(1, 0, 2, 3)}}));
        input += End();
        kzd::LspServer server({});
        std::string output;
        // One piece and no Flush: the document's diagnostics have to come out before the session
        // ends.
        server.Feed(input.data(), input.size(), &output);
        const std::vector<json> answers = Answers(output, file.string().c_str());
        // 2 for initialize and shutdown, 1 for the diagnostics, 16 positions with 2 requests each,
        // and 6 for the four methods, codeAction and rangeFormatting: 41 in all. A new request
        // above must be added here.
        EXPECT_EQ(answers.size(), 2u + 1 + 16 * 2 + 6) << file;
        // A layout that does not load is reported in the diagnostics; the requests about it must
        // still get a result and not an error.
        for (const json& a : answers) EXPECT_FALSE(a.contains("error")) << file << ": " << a.dump();
        EXPECT_EQ(server.exitCode(), 0) << file;
    }
}

}  // namespace
}  // namespace kzdtest
