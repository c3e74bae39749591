// kzd lsp: a language server for layout files on standard input and output (JSON-RPC 2.0
// with Content-Length framing). Diagnostics are check's, for the text as it stands in the
// editor; completion and hover come from the one table of key texts (keys.h); formatting is
// fmt's canonical form.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "session.h"

namespace kzd {

// ---- the layout side (lsp_layout.cpp): what may stand at a place of the text -------------

struct Completion {
    std::string label;
    int kind;                   // the protocol's CompletionItemKind
    std::string detail;         // type and default, or what a tag creates
    std::string documentation;  // Markdown, or empty
    std::string sortText;
};
// What may be written at byte offset of the text: keys inside a block that takes them, the
// catalog's elem block, child tags where a child may start.
std::vector<Completion> CompleteAt(const std::string& text, int64_t offset,
                                   const std::map<std::string, TagInfo>& tags);

struct Hover {
    std::string markdown;
    int64_t start = 0, end = 0;  // the key's bytes in the text
};
// The text of the key whose tag covers byte offset; false where there is none.
bool HoverAt(const std::string& text, int64_t offset, const std::map<std::string, TagInfo>& tags,
             Hover* out);

// The structure of a whole text, as the loader tells its blocks apart: for highlighting,
// the outline and folding. Offsets are the text's bytes.
enum class Piece { kTag, kKey, kString, kNumber, kBrace, kSkipped };
struct Highlight {
    int64_t start, end;
    Piece piece;
};
// Every tag, key, value and brace, in the order of the text; those of the entries that start
// at an offset in skipped (and all they hold) as kSkipped.
std::vector<Highlight> Highlights(const std::string& text,
                                  const std::map<std::string, TagInfo>& tags,
                                  const std::vector<int64_t>& skipped);

struct Symbol {
    std::string name;  // the element's name, or its tag when it has none
    std::string tag;
    int kind;            // the protocol's SymbolKind
    int64_t start, end;  // the entry, braces included
    int64_t tagStart, tagEnd;
    std::vector<Symbol> children;
};
// The element tree: the root catalog and the elements within, as the loader would make them.
std::vector<Symbol> Outline(const std::string& text, const std::map<std::string, TagInfo>& tags);

struct Block {
    int64_t open, close;  // the block's braces
};
// Every block that is closed, outermost first.
std::vector<Block> Blocks(const std::string& text);

// Where each entry that starts at one of offsets ends (after its closing brace), or -1 when no
// entry starts there or it is not closed.
std::vector<int64_t> EntryEnds(const std::string& text, const std::vector<int64_t>& offsets);

// The canonical form of the entries the byte range [from, to] touches, all of one block (the
// innermost that holds the range): *start and *end are what *text replaces. False when the
// range touches no entry, or when the replacement would change what the text filters to.
bool FormatRange(const std::string& text, int64_t from, int64_t to, int64_t* start, int64_t* end,
                 std::string* replacement);

// ---- the protocol (lsp.cpp) -------------------------------------------------------------

class LspServer {
public:
    explicit LspServer(std::vector<TagOption> tags);
    // Takes the next bytes of the input stream; every message they complete is handled and its
    // answers, framed, are appended to out. Requests are answered at once; opened and changed
    // documents are only marked to be checked (by Flush), so that a run of changes costs one
    // check, of the newest text.
    void Feed(const char* data, size_t n, std::string* out);
    // Checks the documents changed since their last check and appends their diagnostics, in
    // the order of their names. With interruptible, a check gives way when the interrupt
    // answers true (more input is waiting): false then, and the rest waits for the next Flush.
    bool Flush(std::string* out, bool interruptible = true);
    // Asked during checks whether newer input waits; none by default.
    void SetInterrupt(std::function<bool()> interrupt) { interrupt_ = std::move(interrupt); }
    // After the exit notification: no more input is taken.
    bool exited() const { return exited_; }
    // The process's exit code: 0 when shutdown came before exit, 1 otherwise.
    int exitCode() const { return shutdown_ ? 0 : 1; }

private:
    void Message(const std::string& body, std::string* out);
    static bool AskInterrupt(void* server);
    struct Document {
        std::string text;
        int64_t version = 0;
        bool stale = false;    // changed since its diagnostics were last published
        bool checked = false;  // found holds the findings of the text as it is
        std::vector<Diagnostic> found;
    };
    std::function<bool()> interrupt_;

    std::vector<TagOption> commandLineTags_;
    std::vector<TagOption> tags_;  // the command line's, and those of the settings
    std::map<std::string, Document> documents_;
    std::string input_;      // bytes not yet making a whole message
    int64_t expected_ = -1;  // the body's length once its header was read
    int64_t discard_ = 0;    // bytes of a refused body still to pass over
    bool resync_ = false;    // after a header without a length: looking for the next one
    bool utf8_ = false;      // positions count bytes, not UTF-16 units
    bool snippets_ = false;  // the client takes completions as snippets
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;

    friend struct LspHandlers;
};

// Serves in until the exit notification or the end of input; answers the exit code.
int Lsp(const std::vector<TagOption>& tags, FILE* in, FILE* out);

}  // namespace kzd
