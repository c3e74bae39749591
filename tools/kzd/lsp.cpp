// The language server's protocol side: framing, JSON-RPC, positions, and the requests and
// notifications it serves. Every message is answered or dropped as the protocol says, and a
// message the server cannot use gets an error response, after which it reads the next one.
#include "lsp.h"

#include <ctype.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "files.h"
#include "keys.h"
#include "lines.h"

namespace kzd {

using json = nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601,
              kInvalidParams = -32602, kInternalError = -32603, kServerNotInitialized = -32002;
// A header block longer than this, or a body longer than kMaxBody, is refused unread.
constexpr size_t kMaxHeader = 8192;
constexpr int64_t kMaxBody = int64_t{256} << 20;

void Send(const json& message, std::string* out) {
    // Text from a layout may hold bytes that are not UTF-8; they travel as U+FFFD.
    const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
    *out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void Respond(const json& id, json result, std::string* out) {
    Send(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}, out);
}

// A response whose result is JSON text already.
void RespondText(const json& id, const std::string& result, std::string* out) {
    const std::string body =
        "{\"jsonrpc\":\"2.0\",\"id\":" + id.dump() + ",\"result\":" + result + "}";
    *out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void Fail(const json& id, int code, const std::string& message, std::string* out) {
    Send(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}},
         out);
}

void Notify(const char* method, json params, std::string* out) {
    Send(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}, out);
}

// Members looked at with their types checked: a client's message is outside input.
const json* Member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
bool String(const json& object, const char* key, std::string* out) {
    const json* v = Member(object, key);
    if (!v || !v->is_string()) return false;
    *out = v->get<std::string>();
    return true;
}
bool Integer(const json& object, const char* key, int64_t* out) {
    const json* v = Member(object, key);
    if (!v || !v->is_number_integer()) return false;
    *out = v->is_number_unsigned()
               ? static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), INT64_MAX))
               : v->get<int64_t>();
    return true;
}

// ---- positions: lines end at LF, CR LF or a lone CR; characters are UTF-16 units, or bytes
// when the client chose UTF-8. Each is found through the text's line index (lines.h), so a
// list of them costs its length, not its length times the text's.

json Position(const LineIndex& lines, int64_t offset, bool utf8) {
    const int64_t end =
        std::max<int64_t>(0, std::min<int64_t>(offset, static_cast<int64_t>(lines.text().size())));
    const int64_t line = lines.Line(end);
    const int64_t character = utf8 ? end - lines.LineStart(line) : lines.Utf16Column(end);
    return json{{"line", line}, {"character", character}};
}

json Range(const LineIndex& lines, int64_t start, int64_t end, bool utf8) {
    return json{{"start", Position(lines, start, utf8)}, {"end", Position(lines, end, utf8)}};
}

// A position and a range as JSON text, for messages written out directly.
std::string PositionText(const LineIndex& lines, int64_t offset, bool utf8) {
    const int64_t end =
        std::max<int64_t>(0, std::min<int64_t>(offset, static_cast<int64_t>(lines.text().size())));
    const int64_t line = lines.Line(end);
    const int64_t character = utf8 ? end - lines.LineStart(line) : lines.Utf16Column(end);
    return "{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(character) +
           "}";
}
std::string RangeText(const LineIndex& lines, int64_t start, int64_t end, bool utf8) {
    return "{\"start\":" + PositionText(lines, start, utf8) +
           ",\"end\":" + PositionText(lines, end, utf8) + "}";
}
// A string as JSON text; bytes that are not UTF-8 travel as U+FFFD.
std::string JsonText(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The byte offset of a position; past a line's end it is the line's end, past the last line
// the text's end.
bool Offset(const LineIndex& lines, const json& position, bool utf8, int64_t* out) {
    int64_t line = 0, character = 0;
    if (!Integer(position, "line", &line) || !Integer(position, "character", &character) ||
        line < 0 || character < 0)
        return false;
    *out = lines.OffsetOf(line, character, utf8);
    return true;
}

// Where the next header may start: the next "Content-Length" (in any letter case) at or
// after from, or npos.
const std::string kHeaderName = "content-length";
size_t FindHeaderStart(const std::string& input, size_t from) {
    for (size_t i = from; i + kHeaderName.size() <= input.size(); ++i) {
        size_t k = 0;
        while (k < kHeaderName.size() &&
               tolower(static_cast<unsigned char>(input[i + k])) == kHeaderName[k])
            ++k;
        if (k == kHeaderName.size()) return i;
    }
    return std::string::npos;
}

int Hex4(const std::string& s, size_t at) {
    if (at + 4 > s.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The message with every escaped UTF-16 surrogate that is not half of a pair written as
// U+FFFD, as a client's lone surrogate stands for a character it could not encode; the JSON
// parser refuses them.
std::string MendSurrogates(const std::string& body) {
    if (body.find("\\u") == std::string::npos) return body;
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size();) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i++];
            continue;
        }
        if (body[i + 1] != 'u') {
            out.append(body, i, 2);
            i += 2;
            continue;
        }
        const int unit = Hex4(body, i + 2);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 7 < body.size() && body[i + 6] == '\\' &&
            body[i + 7] == 'u' && Hex4(body, i + 8) >= 0xDC00 && Hex4(body, i + 8) <= 0xDFFF) {
            out.append(body, i, 12);
            i += 12;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            out += "\\ufffd";
            i += 6;
        } else {
            out.append(body, i, 2);
            i += 2;
        }
    }
    return out;
}

// Parameters of the shapes the requests take: a document, and a place in it.
bool DocumentParams(const json& params) {
    const json* document = Member(params, "textDocument");
    std::string uri;
    return document && String(*document, "uri", &uri);
}
bool ValidPosition(const json* position) {
    int64_t line = 0, character = 0;
    return position && Integer(*position, "line", &line) &&
           Integer(*position, "character", &character) && line >= 0 && character >= 0;
}
bool PositionParams(const json& params) {
    return DocumentParams(params) && ValidPosition(Member(params, "position"));
}
bool RangeParams(const json& params) {
    const json* range = Member(params, "range");
    return DocumentParams(params) && range && ValidPosition(Member(*range, "start")) &&
           ValidPosition(Member(*range, "end"));
}

// Tags named in settings or initialization options: {"tags": ["XXXX", "XXXX:keys=a,b"]}.
std::vector<TagOption> SettingTags(const json& settings, std::vector<std::string>* problems) {
    std::vector<TagOption> tags;
    const json* list = Member(settings, "tags");
    if (!list || !list->is_array()) return tags;
    for (const json& item : *list) {
        TagOption tag;
        std::string problem;
        if (!item.is_string()) {
            problems->push_back("a tag setting is a string such as \"tggl:keys=on\"");
        } else if (!ParseTagOption(item.get<std::string>(), &tag, &problem)) {
            problems->push_back(problem);
        } else {
            tags.push_back(tag);
        }
    }
    return tags;
}

}  // namespace

// The handlers, with the server's state.
struct LspHandlers {
    LspServer& s;
    std::string* out;

    // The document's diagnostics, or an empty list for one that is closed. Written out
    // directly rather than built as a JSON value: a text may have a warning on every line,
    // and a value per diagnostic (objects of objects) costs many times what its text does.
    // False, with nothing written, when the check gave way to newer input (interruptible).
    bool Publish(const std::string& uri, bool interruptible = false) {
        std::string list;
        auto doc = s.documents_.find(uri);
        if (doc != s.documents_.end()) {
            const std::string& text = doc->second.text;
            const LineIndex lines(text);
            if (!Check(doc->second, interruptible)) return false;
            for (const Diagnostic& d : doc->second.found) {
                if (!list.empty()) list += ',';
                list += "{\"range\":" + RangeText(lines, d.offset, d.end, s.utf8_) +
                        ",\"severity\":" + (d.error ? "1" : "2") +
                        ",\"source\":\"kzd\",\"message\":" + JsonText(d.message) + "}";
            }
        }
        std::string body =
            "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\","
            "\"params\":{\"uri\":" +
            JsonText(uri) + ",\"diagnostics\":[" + list + "]";
        if (doc != s.documents_.end())
            body += ",\"version\":" + std::to_string(doc->second.version);
        body += "}}";
        *out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (doc != s.documents_.end()) doc->second.stale = false;
        return true;
    }

    // The document's findings, checked now unless they are of its text as it is; false when
    // the check gave way to newer input (interruptible).
    bool Check(LspServer::Document& doc, bool interruptible = false) {
        if (doc.checked) return true;
        std::string problem;
        const bool stop = interruptible && s.interrupt_;
        doc.found.clear();
        if (!CheckText(doc.text, s.tags_, &doc.found, &problem,
                       stop ? &LspServer::AskInterrupt : nullptr, stop ? &s : nullptr)) {
            if (problem.empty()) return false;
            doc.found = {Diagnostic{0, 0, true, problem}};
        }
        doc.checked = true;
        return true;
    }

    void Settings(const json& settings) {
        std::vector<std::string> problems;
        std::vector<TagOption> tags = s.commandLineTags_;
        for (const TagOption& t : SettingTags(settings, &problems)) tags.push_back(t);
        s.tags_ = tags;
        for (const std::string& p : problems)
            Notify("window/logMessage", json{{"type", 2}, {"message", "kzd: " + p}}, out);
    }

    json Initialize(const json& params) {
        const json* capabilities = Member(params, "capabilities");
        const json* general = capabilities ? Member(*capabilities, "general") : nullptr;
        const json* encodings = general ? Member(*general, "positionEncodings") : nullptr;
        if (encodings && encodings->is_array()) {
            for (const json& e : *encodings)
                s.utf8_ = s.utf8_ || (e.is_string() && e.get<std::string>() == "utf-8");
        }
        if (const json* options = Member(params, "initializationOptions")) Settings(*options);
        const json* document = capabilities ? Member(*capabilities, "textDocument") : nullptr;
        const json* completion = document ? Member(*document, "completion") : nullptr;
        const json* item = completion ? Member(*completion, "completionItem") : nullptr;
        const json* snippets = item ? Member(*item, "snippetSupport") : nullptr;
        s.snippets_ = snippets && snippets->is_boolean() && snippets->get<bool>();
        return json{{"capabilities",
                     {{"positionEncoding", s.utf8_ ? "utf-8" : "utf-16"},
                      // Changes come as edits of ranges (a whole text is taken too).
                      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                      {"completionProvider", {{"triggerCharacters", json::array({"{"})}}},
                      {"hoverProvider", true},
                      {"documentFormattingProvider", true},
                      {"documentRangeFormattingProvider", true},
                      {"documentSymbolProvider", true},
                      {"codeActionProvider", {{"codeActionKinds", json::array({"quickfix"})}}},
                      {"foldingRangeProvider", true},
                      // The order of Piece: tags, keys, values, braces, skipped entries.
                      {"semanticTokensProvider",
                       {{"legend",
                         {{"tokenTypes", json::array({"class", "property", "string", "number",
                                                      "operator", "comment"})},
                          {"tokenModifiers", json::array()}}},
                        {"full", true},
                        {"range", true}}},
                      // The layout's canonical form indents by two spaces a level, whatever
                      // the client's tabSize and insertSpaces: it is kzd fmt's, byte for byte.
                      {"experimental", {{"formattingIndentation", "two spaces, fixed"}}}}},
                    {"serverInfo", {{"name", "kzd"}, {"version", KZD_VERSION}}}};
    }

    // The document a request names, or null.
    LspServer::Document* Document(const json& params, std::string* uri) {
        const json* id = Member(params, "textDocument");
        if (!id || !String(*id, "uri", uri)) return nullptr;
        auto it = s.documents_.find(*uri);
        return it == s.documents_.end() ? nullptr : &it->second;
    }

    // Answers false for parameters it cannot use.
    bool DidOpen(const json& params) {
        const json* item = Member(params, "textDocument");
        std::string uri, text;
        if (!item || !String(*item, "uri", &uri) || !String(*item, "text", &text)) return false;
        int64_t version = 0;
        Integer(*item, "version", &version);
        LspServer::Document& doc = s.documents_[uri];
        doc = LspServer::Document();
        doc.text = text;
        doc.version = version;
        doc.stale = true;
        return true;
    }

    bool DidChange(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        const json* changes = Member(params, "contentChanges");
        if (!doc || !changes || !changes->is_array()) return false;
        for (const json& change : *changes) {
            std::string text;
            if (!String(change, "text", &text)) return false;
            // Whatever follows, the text may differ from the one last checked.
            doc->stale = true;
            doc->checked = false;
            const json* range = Member(change, "range");
            if (!range) {
                doc->text = text;
                continue;
            }
            int64_t start = 0, end = 0;
            const json* a = Member(*range, "start");
            const json* b = Member(*range, "end");
            const LineIndex lines(doc->text);
            if (!a || !b || !Offset(lines, *a, s.utf8_, &start) ||
                !Offset(lines, *b, s.utf8_, &end))
                return false;
            if (end < start) std::swap(start, end);
            doc->text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
        }
        const json* item = Member(params, "textDocument");
        Integer(*item, "version", &doc->version);
        return true;
    }

    bool DidClose(const json& params) {
        std::string uri;
        if (!Document(params, &uri)) return !uri.empty();
        s.documents_.erase(uri);
        Publish(uri);  // an empty list clears what the editor shows
        return true;
    }

    // The document and the byte offset a positional request names.
    LspServer::Document* At(const json& params, int64_t* offset) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        const json* position = Member(params, "position");
        if (!doc || !position || !Offset(LineIndex(doc->text), *position, s.utf8_, offset))
            return nullptr;
        return doc;
    }

    json Completions(const json& params) {
        int64_t offset = 0;
        LspServer::Document* doc = At(params, &offset);
        json items = json::array();
        if (!doc) return json{{"isIncomplete", false}, {"items", items}};
        for (const Completion& c : CompleteAt(doc->text, offset, KnownTags(s.tags_))) {
            json item = {{"label", c.label},
                         {"kind", c.kind},
                         {"detail", c.detail},
                         {"sortText", c.sortText}};
            // With snippets, the entry whole, the cursor inside its braces (a catalog with its
            // elem block, which must come first).
            if (s.snippets_) {
                item["insertText"] =
                    c.label == "cata" && c.kind == 7 ? "cata { elem { $0 } }" : c.label + " { $0 }";
                item["insertTextFormat"] = 2;
            }
            if (!c.documentation.empty())
                item["documentation"] = {{"kind", "markdown"}, {"value", c.documentation}};
            items.push_back(item);
        }
        return json{{"isIncomplete", false}, {"items", items}};
    }

    json HoverResult(const json& params) {
        int64_t offset = 0;
        LspServer::Document* doc = At(params, &offset);
        Hover h;
        if (!doc || !HoverAt(doc->text, offset, KnownTags(s.tags_), &h)) return nullptr;
        return json{{"contents", {{"kind", "markdown"}, {"value", h.markdown}}},
                    {"range", Range(LineIndex(doc->text), h.start, h.end, s.utf8_)}};
    }

    // Semantic tokens: each piece split at line ends, as relative numbers; the result's JSON
    // text, written out directly (a large layout has millions of numbers).
    std::string SemanticTokens(const json& params, bool ranged) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        std::string data;
        // With ranged (a range its caller checked), the pieces that touch the range alone.
        int64_t from = 0, to = INT64_MAX;
        if (ranged && doc) {
            const json& range = *Member(params, "range");
            const LineIndex lines(doc->text);
            Offset(lines, *Member(range, "start"), s.utf8_, &from);
            Offset(lines, *Member(range, "end"), s.utf8_, &to);
        }
        if (doc) {
            Check(*doc);
            std::vector<int64_t> skipped;
            for (const Diagnostic& d : doc->found) {
                if (d.mend.skipped) skipped.push_back(d.mend.offset);
            }
            std::sort(skipped.begin(), skipped.end());
            const LineIndex lines(doc->text);
            int64_t lastLine = 0, lastStart = 0;
            auto column = [&](int64_t offset, int64_t line) {
                return s.utf8_ ? offset - lines.LineStart(line) : lines.Utf16Column(offset);
            };
            for (const Highlight& h : Highlights(doc->text, KnownTags(s.tags_), skipped)) {
                if (h.end <= from || h.start >= to) continue;
                for (int64_t line = lines.Line(h.start), last = lines.Line(h.end - 1); line <= last;
                     ++line) {
                    const int64_t a = std::max(h.start, lines.LineStart(line));
                    int64_t b = std::min(h.end, lines.LineStart(line + 1));
                    // A piece across lines (a quoted value) stops at each line's end.
                    while (b > a && (doc->text[static_cast<size_t>(b - 1)] == '\n' ||
                                     doc->text[static_cast<size_t>(b - 1)] == '\r'))
                        --b;
                    const int64_t start = column(a, line), length = column(b, line) - start;
                    if (length <= 0) continue;
                    const int64_t deltaStart = line == lastLine ? start - lastStart : start;
                    if (!data.empty()) data += ',';
                    data += std::to_string(line - lastLine) + "," + std::to_string(deltaStart) +
                            "," + std::to_string(length) + "," +
                            std::to_string(static_cast<int>(h.piece)) + ",0";
                    lastLine = line;
                    lastStart = start;
                }
            }
        }
        return "{\"data\":[" + data + "]}";
    }

    json DocumentSymbols(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        json list = json::array();
        if (!doc) return list;
        const LineIndex lines(doc->text);
        std::function<json(const Symbol&)> convert = [&](const Symbol& symbol) {
            json children = json::array();
            for (const Symbol& c : symbol.children) children.push_back(convert(c));
            return json{{"name", symbol.name},
                        {"detail", symbol.tag},
                        {"kind", symbol.kind},
                        {"range", Range(lines, symbol.start, symbol.end, s.utf8_)},
                        {"selectionRange", Range(lines, symbol.tagStart, symbol.tagEnd, s.utf8_)},
                        {"children", children}};
        };
        for (const Symbol& symbol : Outline(doc->text, KnownTags(s.tags_)))
            list.push_back(convert(symbol));
        return list;
    }

    json FoldingRanges(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        json list = json::array();
        if (!doc) return list;
        const LineIndex lines(doc->text);
        int64_t lastStart = -1;
        for (const Block& b : Blocks(doc->text)) {
            const int64_t first = lines.Line(b.open), last = lines.Line(b.close);
            // The outermost block of a line folds it.
            if (last <= first || first == lastStart) continue;
            list.push_back(json{{"startLine", first}, {"endLine", last}});
            lastStart = first;
        }
        return list;
    }

    // Quick fixes for the skipped entries whose key the range touches: the key meant for a
    // misspelt one, and a move to where the class reads it for one in the wrong place.
    json CodeActions(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        json actions = json::array();
        const json* range = Member(params, "range");
        int64_t from = 0, to = 0;
        if (!doc) return actions;
        const LineIndex lines(doc->text);
        const json* a = range ? Member(*range, "start") : nullptr;
        const json* b = range ? Member(*range, "end") : nullptr;
        if (!a || !b || !Offset(lines, *a, s.utf8_, &from) || !Offset(lines, *b, s.utf8_, &to))
            return actions;
        if (to < from) std::swap(from, to);
        Check(*doc);
        std::vector<const Diagnostic*> fixable;
        std::vector<int64_t> starts;
        for (const Diagnostic& d : doc->found) {
            if (d.mend.fix == Finding::kNoFix || d.end < from || d.offset > to) continue;
            fixable.push_back(&d);
            starts.push_back(d.offset);
        }
        const std::vector<int64_t> ends = EntryEnds(doc->text, starts);
        const std::string& text = doc->text;
        for (size_t i = 0; i < fixable.size(); ++i) {
            const Diagnostic& d = *fixable[i];
            const Finding& m = d.mend;
            json edits = json::array();
            std::string title;
            if (m.fix == Finding::kRename) {
                // Only a key written as it reads (no quotes or escapes inside) is replaced.
                if (text.compare(static_cast<size_t>(d.offset),
                                 static_cast<size_t>(d.end - d.offset), m.key) != 0)
                    continue;
                title = "Change '" + m.key + "' to '" + m.replacement + "'";
                edits.push_back(json{{"range", Range(lines, d.offset, d.end, s.utf8_)},
                                     {"newText", m.replacement}});
            } else {
                const int64_t end = ends[i];
                if (end < 0 || m.target < 0 || m.target > d.offset) continue;
                // The entry, and the blanks after it on its line, leave; it goes, with one
                // blank, where the class reads it.
                int64_t cut = end;
                while (cut < static_cast<int64_t>(text.size()) &&
                       (text[static_cast<size_t>(cut)] == ' ' ||
                        text[static_cast<size_t>(cut)] == '\t'))
                    ++cut;
                const std::string entry =
                    text.substr(static_cast<size_t>(d.offset), static_cast<size_t>(end - d.offset));
                title = m.fix == Finding::kMoveFirst
                            ? "Move '" + m.key + "' before the element's keys"
                            : "Move '" + m.key + "' into the 'elem { }' block";
                edits.push_back(json{{"range", Range(lines, m.target, m.target, s.utf8_)},
                                     {"newText", entry + " "}});
                edits.push_back(
                    json{{"range", Range(lines, d.offset, cut, s.utf8_)}, {"newText", ""}});
            }
            actions.push_back(json{
                {"title", title},
                {"kind", "quickfix"},
                {"isPreferred", true},
                {"diagnostics", json::array({json{{"range", Range(lines, d.offset, d.end, s.utf8_)},
                                                  {"severity", d.error ? 1 : 2},
                                                  {"source", "kzd"},
                                                  {"message", d.message}}})},
                {"edit", {{"changes", {{uri, edits}}}}}});
        }
        return actions;
    }

    // Whether the document loads without errors and holds no NUL: what fmt rewrites.
    bool Formattable(LspServer::Document& doc) {
        if (doc.text.find('\0') != std::string::npos) return false;
        Check(doc);
        for (const Diagnostic& d : doc.found) {
            if (d.error) return false;
        }
        return true;
    }

    // The entries the range touches in their canonical form, as one edit.
    json RangeFormatting(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        json edits = json::array();
        const json* range = Member(params, "range");
        const json* a = range ? Member(*range, "start") : nullptr;
        const json* b = range ? Member(*range, "end") : nullptr;
        if (!doc || !a || !b || !Formattable(*doc)) return edits;
        const LineIndex lines(doc->text);
        int64_t from = 0, to = 0, start = 0, end = 0;
        if (!Offset(lines, *a, s.utf8_, &from) || !Offset(lines, *b, s.utf8_, &to)) return edits;
        if (to < from) std::swap(from, to);
        std::string replacement;
        if (!FormatRange(doc->text, from, to, &start, &end, &replacement) ||
            doc->text.compare(static_cast<size_t>(start), static_cast<size_t>(end - start),
                              replacement) == 0)
            return edits;
        edits.push_back(
            json{{"range", Range(lines, start, end, s.utf8_)}, {"newText", replacement}});
        return edits;
    }

    // fmt's text as one edit; nothing for a layout that does not load, as fmt leaves it.
    json Formatting(const json& params) {
        std::string uri;
        LspServer::Document* doc = Document(params, &uri);
        json edits = json::array();
        if (!doc || !Formattable(*doc)) return edits;
        const std::string canonical = Canonical(doc->text);
        if (canonical == doc->text) return edits;
        edits.push_back(json{{"range", Range(LineIndex(doc->text), 0,
                                             static_cast<int64_t>(doc->text.size()), s.utf8_)},
                             {"newText", canonical}});
        return edits;
    }
};

LspServer::LspServer(std::vector<TagOption> tags)
    : commandLineTags_(tags), tags_(std::move(tags)) {}

void LspServer::Message(const std::string& body, std::string* out) {
    const json m = json::parse(MendSurrogates(body), nullptr, false);
    if (m.is_discarded()) return Fail(nullptr, kParseError, "the message is not JSON", out);
    if (!m.is_object()) return Fail(nullptr, kInvalidRequest, "a message is a JSON object", out);
    const json* idMember = Member(m, "id");
    if (idMember && !idMember->is_number_integer() && !idMember->is_string() &&
        !idMember->is_null())
        return Fail(nullptr, kInvalidRequest, "an id is a number or a string", out);
    const json id = idMember ? *idMember : json();
    std::string method, version;
    if (!String(m, "method", &method)) {
        // The server sends no requests, so a response is nobody's: dropped.
        if (idMember && (Member(m, "result") || Member(m, "error"))) return;
        return Fail(id, kInvalidRequest, "a request names its method", out);
    }
    const bool request = idMember != nullptr;
    if (!String(m, "jsonrpc", &version) || version != "2.0") {
        // Not a JSON-RPC 2.0 message: a request is refused, a notification dropped.
        if (request) Fail(id, kInvalidRequest, "a message carries \"jsonrpc\": \"2.0\"", out);
        return;
    }
    const json* paramsMember = Member(m, "params");
    if (paramsMember && !paramsMember->is_object() && !paramsMember->is_null()) {
        // Every method served takes its parameters by name.
        if (request)
            Fail(id, kInvalidParams, "the parameters of " + method + " are an object", out);
        return;
    }
    const json params = paramsMember && paramsMember->is_object() ? *paramsMember : json::object();
    const auto invalid = [&](const char* shape) {
        Fail(id, kInvalidParams, method + " takes " + shape, out);
    };
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_ && method != "initialize") {
        if (request) Fail(id, kServerNotInitialized, "initialize comes first", out);
        return;
    }
    if (shutdown_ && request)
        return Fail(id, kInvalidRequest, "the server is shut down: only exit is taken", out);
    LspHandlers h{*this, out};
    try {
        if (method == "initialize") {
            if (!request) return;
            if (initialized_) return Fail(id, kInvalidRequest, "initialize was sent already", out);
            initialized_ = true;
            return Respond(id, h.Initialize(params), out);
        }
        if (method == "shutdown") {
            if (!request) return;
            // What was changed before is checked first: the client may wait for it.
            Flush(out, false);
            shutdown_ = true;
            return Respond(id, nullptr, out);
        }
        if (method == "textDocument/completion" || method == "textDocument/hover") {
            if (!request) return;
            if (!PositionParams(params))
                return invalid("a textDocument with its uri and a position of two integers");
            return Respond(
                id, method == "textDocument/hover" ? h.HoverResult(params) : h.Completions(params),
                out);
        }
        if (method == "textDocument/semanticTokens/full" ||
            method == "textDocument/documentSymbol" || method == "textDocument/foldingRange") {
            if (!request) return;
            if (!DocumentParams(params)) return invalid("a textDocument with its uri");
            if (method == "textDocument/semanticTokens/full")
                return RespondText(id, h.SemanticTokens(params, false), out);
            return Respond(id,
                           method == "textDocument/documentSymbol" ? h.DocumentSymbols(params)
                                                                   : h.FoldingRanges(params),
                           out);
        }
        if (method == "textDocument/semanticTokens/range") {
            if (!request) return;
            if (!RangeParams(params))
                return invalid("a textDocument with its uri and a range of two positions");
            return RespondText(id, h.SemanticTokens(params, true), out);
        }
        if (method == "textDocument/codeAction" || method == "textDocument/rangeFormatting") {
            if (!request) return;
            if (!RangeParams(params))
                return invalid("a textDocument with its uri and a range of two positions");
            return Respond(id,
                           method == "textDocument/codeAction" ? h.CodeActions(params)
                                                               : h.RangeFormatting(params),
                           out);
        }
        if (method == "textDocument/formatting") {
            if (!request) return;
            const json* options = Member(params, "options");
            if (!DocumentParams(params) || (options && !options->is_object()))
                return invalid("a textDocument with its uri, and options as an object");
            return Respond(id, h.Formatting(params), out);
        }
        bool ok = true;
        if (method == "textDocument/didOpen") ok = h.DidOpen(params);
        else if (method == "textDocument/didChange") ok = h.DidChange(params);
        else if (method == "textDocument/didClose") ok = h.DidClose(params);
        else if (method == "workspace/didChangeConfiguration") {
            const json* settings = Member(params, "settings");
            const json* mine = settings ? Member(*settings, "kzd") : nullptr;
            h.Settings(mine ? *mine : settings ? *settings : json::object());
            for (auto& doc : documents_) doc.second.stale = true, doc.second.checked = false;
        } else if (request) {
            return Fail(id, kMethodNotFound, "kzd does not serve " + method, out);
        }
        // Notifications the server does not use ("initialized", "$/cancelRequest", saves)
        // are dropped, as are those whose parameters it cannot use: a notification has no
        // answer.
        if (!ok && request)
            Fail(id, kInvalidParams, "the parameters of " + method + " cannot be used", out);
    } catch (const std::exception& e) {
        if (request) Fail(id, kInternalError, std::string("kzd: ") + e.what(), out);
    }
}

bool LspServer::AskInterrupt(void* server) { return static_cast<LspServer*>(server)->interrupt_(); }

bool LspServer::Flush(std::string* out, bool interruptible) {
    LspHandlers h{*this, out};
    for (auto& doc : documents_) {
        if (doc.second.stale && !h.Publish(doc.first, interruptible)) return false;
    }
    return true;
}

void LspServer::Feed(const char* data, size_t n, std::string* out) {
    if (exited_) return;
    input_.append(data, n);
    size_t used = 0;
    for (;;) {
        if (discard_ > 0) {
            const size_t skip = static_cast<size_t>(
                std::min<int64_t>(discard_, static_cast<int64_t>(input_.size() - used)));
            used += skip;
            discard_ -= static_cast<int64_t>(skip);
            if (discard_ > 0) break;
        }
        if (expected_ < 0 && resync_) {
            // After a header that gave no length, the stream goes on at the next header.
            const size_t at = FindHeaderStart(input_, used);
            if (at == std::string::npos) {
                used = std::max(used, input_.size() - std::min(input_.size(), kHeaderName.size()));
                break;
            }
            used = at;
            resync_ = false;
        }
        if (expected_ < 0) {
            // The header: lines ending in CR LF (a bare LF is taken too), then an empty line,
            // looked for within the longest header taken.
            const std::string_view window(input_.data() + used,
                                          std::min(input_.size() - used, kMaxHeader + 4));
            size_t end = window.find("\r\n\r\n");
            size_t skip = 4;
            const size_t bare = window.find("\n\n");
            if (bare != std::string::npos && (end == std::string::npos || bare < end)) {
                end = bare;
                skip = 2;
            }
            if (end == std::string::npos) {
                if (input_.size() - used > kMaxHeader) {
                    Fail(nullptr, kParseError, "a header of more than 8192 bytes", out);
                    used = input_.size();
                    resync_ = true;
                }
                break;
            }
            end += used;
            const std::string header = input_.substr(used, end - used);
            used = end + skip;
            int64_t length = -1;
            for (size_t at = 0; at <= header.size();) {
                size_t nl = header.find('\n', at);
                if (nl == std::string::npos) nl = header.size();
                std::string line = header.substr(at, nl - at);
                at = nl + 1;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                if (name != "content-length") continue;
                const size_t first = line.find_first_not_of(" \t", colon + 1);
                const size_t last = line.find_last_not_of(" \t");
                const std::string value =
                    first == std::string::npos ? "" : line.substr(first, last + 1 - first);
                // At most 12 digits: anything larger is refused as too long anyway.
                bool digits = !value.empty() && value.size() <= 12;
                for (char c : value) digits = digits && c >= '0' && c <= '9';
                length = digits ? std::stoll(value) : -2;
            }
            if (length < 0) {
                Fail(nullptr, kParseError,
                     length == -1 ? "a message without Content-Length"
                                  : "a Content-Length that is not a number",
                     out);
                resync_ = true;
                continue;
            }
            if (length > kMaxBody) {
                Fail(nullptr, kInvalidRequest, "a message of more than 256 MiB", out);
                discard_ = length;
                continue;
            }
            expected_ = length;
        }
        if (static_cast<int64_t>(input_.size() - used) < expected_) break;
        const std::string body = input_.substr(used, static_cast<size_t>(expected_));
        used += static_cast<size_t>(expected_);
        expected_ = -1;
        Message(body, out);
        if (exited_) break;
    }
    input_.erase(0, used);
}

int Lsp(const std::vector<TagOption>& tags, FILE* in, FILE* out) {
    LspServer server(tags);
    UseBinaryStdio(in, out);
    // A check gives way as soon as more input waits: that input may change the text again.
    server.SetInterrupt([in] { return InputWaiting(in); });
    char buffer[65536];
    std::string reply;
    auto write = [&] {
        if (reply.empty()) return;
        fwrite(reply.data(), 1, reply.size(), out);
        fflush(out);
        reply.clear();
    };
    for (;;) {
        // Whatever the pipe holds now; requests among it are answered at once.
        const long n = ReadAvailable(in, buffer, sizeof(buffer));
        if (n <= 0) break;
        server.Feed(buffer, static_cast<size_t>(n), &reply);
        write();
        if (server.exited()) break;
        // Checks only once nothing more waits, so that a run of changes costs one check of
        // the newest text; one that gives way is made again after the input it gave way to.
        if (InputWaiting(in)) continue;
        server.Flush(&reply, true);
        write();
    }
    return server.exitCode();
}

}  // namespace kzd
