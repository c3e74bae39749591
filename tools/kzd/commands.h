// The kzd commands, each given its parsed options; messages go to out and err.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    std::string output;
};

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
    // Loads the file for window (may be null); false with the exit code in code().
    bool Load(KZWindow window);
    Handle* env() const { return env_; }
    Handle* root() const;
    const LayoutFile& file() const { return file_; }
    // 0, or 1 with --werror after warnings, once loaded.
    int code() const { return code_; }
    // What Load found, in the order check reports it; each is also written to err.
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }

private:
    const Options& o_;
    std::string* err_;
    LayoutFile file_;
    std::unique_ptr<Session> session_;
    Handle* env_ = nullptr;  // one reference, released before the session ends
    int code_ = 0;
    std::vector<Diagnostic> diagnostics_;
};

// check's findings for layout text that is not in a file of its own (an editor's buffer): the
// text is written to a scratch file and loaded exactly as check loads a file. False, with a
// one-line message, when no scratch file could be used.
bool CheckText(const std::string& bytes, const std::vector<TagOption>& tags,
               std::vector<Diagnostic>* out, std::string* problem);

// One line an element: tag, name path, rectangle in window coordinates, anchors, switches.
std::string TreeText(Handle* root);

// The canonical form of a layout's text: the same filtered text, one entry a line, nested
// entries indented by two spaces.
std::string Canonical(const std::string& bytes);

}  // namespace kzd
