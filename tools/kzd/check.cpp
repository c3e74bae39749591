#include <stdio.h>

#include "commands.h"

namespace kzd {
namespace {

std::string Where(const LayoutFile& file, int64_t offset) {
    int64_t line = 0, column = 0;
    LineColumn(file.bytes, offset, &line, &column);
    char text[64];
    snprintf(text, sizeof(text), ":%lld:%lld: ", static_cast<long long>(line), static_cast<long long>(column));
    return file.path + text;
}

int32_t CountElements(Handle* element) {
    int32_t n = element ? 1 : 0;
    const KZWord children = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < children; ++i)
        n += CountElements(reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0)));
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

bool CommandLoad::Load(KZWindow window) {
    LoadTracker tracker(file_.bytes, session_->Tags());
    env_ = session_->Load(file_, window, &tracker);
    if (env_) tracker.Finished();
    for (const Finding& w : tracker.warnings()) *err_ += Where(file_, w.offset) + w.message + "\n";
    if (!tracker.lost().empty()) *err_ += "kzd: internal error: the positions may be wrong: " + tracker.lost() + "\n";
    if (!env_) {
        const Finding f = tracker.Failure();
        std::string hint;
        const size_t nul = file_.bytes.find('\0');
        if (f.offset >= static_cast<int64_t>(file_.bytes.size()) && nul != std::string::npos) {
            // The data ended early: a NUL drops the rest of the read it came in.
            std::string at = Where(file_, static_cast<int64_t>(nul)).substr(file_.path.size() + 1);
            at.resize(at.size() - 2);
            hint = " (the NUL byte at " + at + " dropped the rest of its 1024-byte read)";
        }
        *err_ += Where(file_, f.offset) + f.message + hint + "\n";
        code_ = 1;
        return false;
    }
    code_ = o_.werror && !tracker.warnings().empty() ? 1 : 0;
    return true;
}

int Check(const Options& o, std::string* out, std::string* err) {
    CommandLoad load(o, err);
    if (!load.Prepare() || !load.Load(nullptr)) return load.code();
    const int32_t n = CountElements(load.root());
    *out += load.file().path + ": loads, " + std::to_string(n) + (n == 1 ? " element\n" : " elements\n");
    return load.code();
}

}  // namespace kzd
