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

Handle* LoadForCommand(Session& session, const Options& o, const LayoutFile& file, KZWindow window,
                       std::string* err, int* code) {
    LoadTracker tracker(file.bytes, session.Tags());
    Handle* env = session.Load(file, window, &tracker);
    for (const Finding& w : tracker.warnings()) *err += Where(file, w.offset) + w.message + "\n";
    if (!tracker.lost().empty()) *err += "kzd: internal error: the positions may be wrong: " + tracker.lost() + "\n";
    if (!env) {
        const Finding f = tracker.Failure();
        std::string hint;
        const size_t nul = file.bytes.find('\0');
        if (f.offset >= static_cast<int64_t>(file.bytes.size()) && nul != std::string::npos) {
            // The data ended early: a NUL drops the rest of the read it came in.
            std::string at = Where(file, static_cast<int64_t>(nul)).substr(file.path.size() + 1);
            at.resize(at.size() - 2);
            hint = " (the NUL byte at " + at + " dropped the rest of its 1024-byte read)";
        }
        *err += Where(file, f.offset) + f.message + hint + "\n";
        *code = 1;
        return nullptr;
    }
    *code = o.werror && !tracker.warnings().empty() ? 1 : 0;
    return env;
}

int Check(const Options& o, std::string* out, std::string* err) {
    LayoutFile file;
    std::string problem;
    if (!ReadLayoutFile(o.file, &file, &problem)) {
        *err += "kzd: " + problem + "\n";
        return 1;
    }
    Session session(o.tags);
    if (!session.ok()) {
        *err += "kzd: " + session.error() + "\n";
        return 2;
    }
    int code = 0;
    Handle* env = LoadForCommand(session, o, file, nullptr, err, &code);
    if (!env) return code;
    Handle* root = reinterpret_cast<Handle*>(KZInterface(env, FAM_BASE, ENV_ROOT, 0, 0));
    *out += file.path + ": loads, " + std::to_string(CountElements(root)) + " elements\n";
    KZRelease(env);
    return code;
}

}  // namespace kzd
