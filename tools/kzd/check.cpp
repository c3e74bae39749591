#include <stdio.h>
#include <string.h>

#include <filesystem>

#include "commands.h"
#include "files.h"

namespace kzd {
namespace {

std::string Where(const LayoutFile& file, int64_t offset) {
    int64_t line = 0, column = 0;
    LineColumn(file.bytes, offset, &line, &column);
    char text[64];
    snprintf(text, sizeof(text), ":%lld:%lld: ", static_cast<long long>(line),
             static_cast<long long>(column));
    return file.path + text;
}

int32_t CountElements(Handle* element) {
    int32_t n = element ? 1 : 0;
    const KZWord children = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < children; ++i)
        n += CountElements(
            reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0)));
    return n;
}

}  // namespace

CommandLoad::~CommandLoad() {
    if (env_) KZRelease(env_);
}

Handle* CommandLoad::root() const {
    return reinterpret_cast<Handle*>(KZInterface(env_, FAM_BASE, ENV_ROOT, 0, 0));
}

bool CommandLoad::Prepare() {
    std::string problem;
    if (!ReadLayoutFile(o_.file, &file_, &problem)) {
        *err_ += "kzd: " + problem + "\n";
        code_ = 1;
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

Diagnostic Diagnose(const std::string& bytes, const Finding& f) {
    const bool error = f.message.compare(0, 7, "error: ") == 0;
    const size_t prefix = error ? 7 : f.message.compare(0, 9, "warning: ") == 0 ? 9 : 0;
    return Diagnostic{f.offset, TokenEnd(bytes, f.offset), error, f.message.substr(prefix)};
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
    env_ = session_->Load(file_, window, &tracker);
    if (env_) tracker.Finished();
    for (const Finding& w : tracker.warnings()) {
        diagnostics_.push_back(Diagnose(file_.bytes, w));
        *err_ += Where(file_, w.offset) + w.message + "\n";
    }
    if (!tracker.lost().empty())
        *err_ += "kzd: internal error: the positions may be wrong: " + tracker.lost() + "\n";
    if (!env_) {
        Finding f = tracker.Failure();
        const size_t nul = file_.bytes.find('\0');
        if (f.offset >= static_cast<int64_t>(file_.bytes.size()) && nul != std::string::npos) {
            // The data ended early: a NUL drops the rest of the read it came in.
            std::string at = Where(file_, static_cast<int64_t>(nul)).substr(file_.path.size() + 1);
            at.resize(at.size() - 2);
            f.message += " (the NUL byte at " + at + " dropped the rest of its 1024-byte read)";
        }
        diagnostics_.push_back(Diagnose(file_.bytes, f));
        *err_ += Where(file_, f.offset) + f.message + "\n";
        code_ = 1;
        return false;
    }
    code_ = o_.werror && !tracker.warnings().empty() ? 1 : 0;
    // What loads may still not work by key (keyboard_check.cpp): errors of the check.
    if (o_.command == "check") {
        for (const Finding& f : KeyboardFindings(file_.bytes)) {
            diagnostics_.push_back(Diagnose(file_.bytes, f));
            *err_ += Where(file_, f.offset) + f.message + "\n";
            code_ = 1;
        }
    }
    return true;
}

bool CheckText(const std::string& bytes, const std::vector<TagOption>& tags,
               std::vector<Diagnostic>* out, std::string* problem) {
    out->clear();
    // A name of this process's own, new for every check: two servers, or two checks, never
    // share one.
    static unsigned counter = 0;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) {
        *problem = "no directory for scratch files: " + ec.message();
        return false;
    }
    const std::string path = (dir / ("kzd-lsp-" + std::to_string(ProcessId()) + "-" +
                                     std::to_string(++counter) + ".kzd"))
                                 .u8string();
    // Made new, for this process's user alone: in a directory every user shares, a name that
    // somebody took first (a link to another file, say) is refused, never written through.
    FILE* f = CreateNewFile(path);
    const bool written = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && fclose(f) != 0) f = nullptr;
    if (!written || !f) {
        remove(path.c_str());
        *problem = path + ": could not be written";
        return false;
    }
    Options o;
    o.command = "check";
    o.file = path;
    o.tags = tags;
    std::string err;
    bool ok = true;
    {
        CommandLoad load(o, &err);
        if (load.Prepare()) {
            load.Load(nullptr);
            *out = load.diagnostics();
        } else {
            *problem = err.compare(0, 5, "kzd: ") == 0 ? err.substr(5) : err;
            while (!problem->empty() && problem->back() == '\n') problem->pop_back();
            ok = false;
        }
    }
    remove(path.c_str());
    return ok;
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
