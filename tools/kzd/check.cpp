/*
 * Loads a layout through the real loader and turns what goes wrong into printed lines and
 * diagnostics with byte ranges. Prepare or PrepareText fills file_ and hands on to Start, which
 * writes scratch copies and opens the session; Load then needs both, and root needs a Load that
 * returned true. Code 1 means the layout is at fault, 2 that the scratch files or the session
 * could not be set up. Check prints the outcome for the command line, while CheckText returns
 * diagnostics to a caller holding the bytes in memory.
 */
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "commands.h"
#include "files.h"
#include "lines.h"

namespace kzd {
namespace {

// "PATH:LINE:COLUMN: ", both from 1; columns count bytes, a tab counting one.
std::string Where(const LayoutFile& file, const LineIndex& lines, int64_t offset) {
    // Clamped, so a finding at or past the end still gets a place. In "ab\ncdef" offset 5 is on
    // the line starting at 3, which gives ":2:3: ".
    offset =
        std::max<int64_t>(0, std::min<int64_t>(offset, static_cast<int64_t>(file.bytes.size())));
    const int64_t line = lines.Line(offset);
    char text[64];
    snprintf(text, sizeof(text), ":%lld:%lld: ", static_cast<long long>(line + 1),
             static_cast<long long>(offset - lines.LineStart(line) + 1));
    return file.path + text;
}

// Counts the element itself and then its whole subtree by recursion, so a root with two childless
// children gives 3.
int32_t CountElements(Handle* element) {
    int32_t n = element ? 1 : 0;
    const KZWord children = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < children; ++i)
        n += CountElements(
            reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0)));
    return n;
}

}  // namespace

// The body runs before the members are destroyed, so the environment goes while session_ and
// scratch_ still exist.
CommandLoad::~CommandLoad() {
    if (env_) KZRelease(env_);
}

Handle* CommandLoad::root() const {
    return reinterpret_cast<Handle*>(KZInterface(env_, FAM_BASE, ENV_ROOT, 0, 0));
}

bool CommandLoad::Prepare() {
    std::string problem, note;
    if (!ReadLayoutFile(o_.file, &file_, &problem, &note)) {
        *err_ += "kzd: " + problem + "\n";
        code_ = 1;
        return false;
    }
    // A note is printed but does not stop the load or change the code.
    if (!note.empty()) *err_ += "kzd: " + note + "\n";
    return Start();
}

bool CommandLoad::PrepareText(const std::string& name, const std::string& bytes) {
    file_ = LayoutFile();
    file_.path = name;
    file_.bytes = bytes;
    return Start();
}

bool CommandLoad::Start() {
    std::string problem;
    // The "-" stands for no looks to write, so an empty string below means only a failed write.
    std::string layout, looks = "-";
    if (scratch_.Make(&problem)) {
        layout = scratch_.Write("layout.kzd", file_.bytes);
        if (file_.hasLook) looks = scratch_.Write("layout.kzi", file_.look);
        if (layout.empty() || looks.empty()) problem = scratch_.path() + ": could not be written";
    }
    // The loader's path buffers hold 256 wide characters with the terminator, after ".kzd".
    base_ = layout.substr(0, layout.size() - 4);
    // 251 characters, 4 for ".kzd" and the terminator make 256.
    if (problem.empty() && Widen(base_).size() > 251)
        problem = scratch_.path() +
                  ": the directory for temporary files is too deep for the loader's paths "
                  "(set TMPDIR to a shorter one)";
    if (!problem.empty()) {
        *err_ += "kzd: " + problem + "\n";
        code_ = 2;
        return false;
    }
    session_.reset(new Session(o_.tags));
    if (!session_->ok()) {
        *err_ += "kzd: " + session_->error() + "\n";
        code_ = 2;
        return false;
    }
    return true;
}

// The end of the token that starts at offset: the run of bytes up to whitespace, a brace or
// a quote character, at least one byte; offset itself at the end of the file.
int64_t TokenEnd(const std::string& bytes, int64_t offset) {
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (offset >= size) return size;
    int64_t end = offset;
    while (end < size && !strchr(" \t\r\n{}'\"", bytes[static_cast<size_t>(end)]) &&
           bytes[static_cast<size_t>(end)])
        ++end;
    return end > offset ? end : offset + 1;
}

// The prefix moves into the error flag: "warning: x" becomes "x" with error false. A message with
// neither prefix is kept whole and is no error.
Diagnostic Diagnose(const std::string& bytes, const Finding& f) {
    const bool error = f.message.compare(0, 7, "error: ") == 0;
    const size_t prefix = error ? 7 : f.message.compare(0, 9, "warning: ") == 0 ? 9 : 0;
    return Diagnostic{f.offset, TokenEnd(bytes, f.offset), error, f.message.substr(prefix), f};
}

bool CommandLoad::Load(KZWindow window) {
    // The looks beside the layout are the widget library's: one that does not read is an
    // error of the layout's, with its own place.
    std::string looks;
    if (!session_->CheckLook(file_, &looks)) {
        *err_ += looks + "\n";
        code_ = 1;
        return false;
    }
    LoadTracker tracker(file_.bytes, session_->Tags());
    env_ = session_->Load(base_, window, &tracker);
    // Only a completed load is marked finished; after a failed one the tracker is asked for
    // Failure instead.
    if (env_) tracker.Finished();
    const LineIndex lines(file_.bytes);
    for (const Finding& w : tracker.warnings()) {
        diagnostics_.push_back(Diagnose(file_.bytes, w));
        *err_ += Where(file_, lines, w.offset) + w.message + "\n";
    }
    if (!tracker.lost().empty())
        *err_ += "kzd: internal error: the positions may be wrong: " + tracker.lost() + "\n";
    if (!env_) {
        Finding f = tracker.Failure();
        const size_t nul = file_.bytes.find('\0');
        // Both conditions matter: a failure before the end has its own cause, even if a NUL
        // follows somewhere.
        if (f.offset >= static_cast<int64_t>(file_.bytes.size()) && nul != std::string::npos) {
            // The data ended early: a NUL drops the rest of the read it came in.
            std::string at =
                Where(file_, lines, static_cast<int64_t>(nul)).substr(file_.path.size() + 1);
            // Where gave "PATH:3:7: "; the path and its colon are cut above, the closing ": "
            // here, leaving "3:7".
            at.resize(at.size() - 2);
            f.message += " (the NUL byte at " + at + " dropped the rest of its 1024-byte read)";
        }
        diagnostics_.push_back(Diagnose(file_.bytes, f));
        *err_ += Where(file_, lines, f.offset) + f.message + "\n";
        code_ = 1;
        return false;
    }
    code_ = o_.werror && !tracker.warnings().empty() ? 1 : 0;
    // What loads may still not work by key (keyboard_check.cpp): errors of the check.
    if (o_.command == "check") {
        // These findings set the code to 1 but Load still returns true, so Check prints its
        // "loads" line and exits with 1.
        for (const Finding& f : KeyboardFindings(file_.bytes)) {
            diagnostics_.push_back(Diagnose(file_.bytes, f));
            *err_ += Where(file_, lines, f.offset) + f.message + "\n";
            code_ = 1;
        }
    }
    return true;
}

// False with an empty problem means interrupted; otherwise problem says why preparation failed. A
// layout that fails to load still returns true, with the failure among the diagnostics.
bool CheckText(const std::string& bytes, const std::vector<TagOption>& tags,
               std::vector<Diagnostic>* out, std::string* problem, bool (*interrupt)(void*),
               void* context) {
    out->clear();
    Options o;
    o.command = "check";
    o.tags = tags;
    std::string err;
    CommandLoad load(o, &err);
    if (!load.PrepareText("the document", bytes)) {
        *problem = err.compare(0, 5, "kzd: ") == 0 ? err.substr(5) : err;
        while (!problem->empty() && problem->back() == '\n') problem->pop_back();
        return false;
    }
    SetInterrupt(interrupt, context);
    load.Load(nullptr);
    // Read before the handler is cleared, and before the diagnostics are taken, so an interrupted
    // load leaves out empty.
    const bool interrupted = Interrupted();
    SetInterrupt(nullptr, nullptr);
    if (interrupted) {
        problem->clear();
        return false;
    }
    *out = load.TakeDiagnostics();
    return true;
}

int Check(const Options& o, std::string* out, std::string* err) {
    CommandLoad load(o, err);
    if (!load.Prepare() || !load.Load(nullptr)) return load.code();
    const int32_t n = CountElements(load.root());
    *out += load.file().path + ": loads, " + std::to_string(n) +
            (n == 1 ? " element\n" : " elements\n");
    return load.code();
}

}  // namespace kzd
