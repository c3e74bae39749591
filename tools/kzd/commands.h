// The kzd commands, each given its parsed options; messages go to out and err.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "session.h"

namespace kzd {

struct Options {
    std::string command;
    std::string file;
    std::vector<TagOption> tags;
    bool werror = false;
    bool write = false;
    bool sizeGiven = false;
    int32_t width = 0, height = 0;
    // The DPI render draws at and tree fits for (96 unless given); without --size, the
    // layout's design size times dpi / 96.
    bool dpiGiven = false;
    uint32_t dpi = 96;
    std::string output;
};

// The root's design size at dpi (96: as the layout gives it), rounded; false when it is empty
// or beyond 16384 pixels.
bool DesignSizeAt(Handle* root, uint32_t dpi, int32_t* width, int32_t* height);

int Check(const Options& o, std::string* out, std::string* err);
// A layout's access keys given twice and roles given to two buttons, as errors with their
// places (keyboard_check.cpp).
std::vector<Finding> KeyboardFindings(const std::string& bytes);
int Tree(const Options& o, std::string* out, std::string* err);
int Render(const Options& o, std::string* out, std::string* err);
int Format(const Options& o, std::string* out, std::string* err);

// One finding of a load, at a byte range of the file: an error (the first thing the loader
// could not take) or a warning. The message has no "error: " or "warning: " in front.
struct Diagnostic {
    int64_t offset;
    int64_t end;  // after the token at offset; offset itself at the end of the file
    bool error;
    std::string message;
    Finding mend{0, ""};  // the warning's finding: whether it is a skipped entry, its fix
};

// What every command does first: reads o.file, starts a library session and loads the layout
// with KZCreateEnv, reporting problems, warnings and the first failure as check does.
class CommandLoad {
public:
    CommandLoad(const Options& o, std::string* err) : o_(o), err_(err) {}
    ~CommandLoad();
    CommandLoad(const CommandLoad&) = delete;
    CommandLoad& operator=(const CommandLoad&) = delete;
    // Reads the file and starts the session; false with the exit code in code().
    bool Prepare();
    // The same for layout text that is in no file of its own, shown under name; no looks.
    bool PrepareText(const std::string& name, const std::string& bytes);
    // Loads the file for window (may be null); false with the exit code in code().
    bool Load(KZWindow window);
    Handle* env() const { return env_; }
    Handle* root() const;
    const LayoutFile& file() const { return file_; }
    // 0, or 1 with --werror after warnings, once loaded.
    int code() const { return code_; }
    // What Load found, in the order check reports it; each is also written to err.
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    std::vector<Diagnostic> TakeDiagnostics() { return std::move(diagnostics_); }

private:
    bool Start();

    const Options& o_;
    std::string* err_;
    // The loader and the canvas are handed copies of the layout and its looks in a directory
    // of the tool's own: nothing they open can be a file somebody else placed, and they read
    // exactly the bytes the tool read. Declared first, so it goes last.
    ScratchDirectory scratch_;
    std::string base_;  // the copy's path without ".kzd"
    LayoutFile file_;
    std::unique_ptr<Session> session_;
    Handle* env_ = nullptr;  // one reference, released before the session ends
    int code_ = 0;
    std::vector<Diagnostic> diagnostics_;
};

// check's findings for layout text that is not in a file of its own (an editor's buffer),
// loaded exactly as check loads a file. False, with a one-line message, when no scratch file
// could be used.
// With interrupt, the check asks it now and then whether to give up (newer text is waiting):
// then it answers false with *problem empty.
bool CheckText(const std::string& bytes, const std::vector<TagOption>& tags,
               std::vector<Diagnostic>* out, std::string* problem,
               bool (*interrupt)(void*) = nullptr, void* context = nullptr);

// One line an element: tag, name path, rectangle in window coordinates, anchors, switches.
std::string TreeText(Handle* root);

// The canonical form of a layout's text: the same filtered text, one entry a line, nested
// entries indented by two spaces.
std::string Canonical(const std::string& bytes);
// The canonical lines of the entries of filtered text (a whole text's, as FilterWhole gives it)
// from begin to end, nested depth levels deep.
std::string CanonicalEntries(const std::string& filtered, size_t begin, size_t end, int depth);

}  // namespace kzd
