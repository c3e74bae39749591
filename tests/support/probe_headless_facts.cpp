// The probe's window facts and scratch files on the headless platform. Files are ordinary
// files under the temporary directory; their UTF-16 paths become UTF-8 as the headless
// platform's own file functions convert them.
#ifndef _WIN32
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "kzui/headless.h"
#include "support/probe.h"

namespace {

// UTF-16 to UTF-8 into out (cap bytes, terminated); false when it does not fit or a
// surrogate is unpaired.
bool ToUtf8(const KZWChar* s, char* out, size_t cap) {
    size_t n = 0;
    auto put = [&](unsigned char c) {
        if (n + 1 >= cap) return false;
        out[n++] = static_cast<char>(c);
        return true;
    };
    for (; *s; ++s) {
        uint32_t c = *s;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (s[1] < 0xDC00 || s[1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
            ++s;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        bool ok;
        if (c < 0x80) {
            ok = put(static_cast<unsigned char>(c));
        } else if (c < 0x800) {
            ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        } else {
            ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) &&
                 put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
        }
        if (!ok) return false;
    }
    out[n] = 0;
    return true;
}

}  // namespace

int32_t ProbeWindowStyle(KZWindow w, uint32_t* style, uint32_t* exStyle, KZWindow* owner) {
    KZHWindowInfo info;
    if (!KZHGetWindowInfo(w, &info)) return 0;
    if (style) *style = info.style;
    if (exStyle) *exStyle = info.exStyle;
    if (owner) *owner = info.parent;
    return 1;
}

int32_t ProbeScratchPath(const KZWChar* name, KZWChar* out, int32_t outChars) {
    if (!name || !out || outChars <= 0) return 0;
    const char* dir = getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    // The process id keeps test programs that run side by side apart.
    char prefix[512];
    const int p = snprintf(prefix, sizeof prefix, "%s/kzui-%ld-", dir, static_cast<long>(getpid()));
    if (p < 0 || static_cast<size_t>(p) >= sizeof prefix) return 0;
    int32_t n = 0;
    for (const char* c = prefix; *c; ++c) {
        if (n + 1 >= outChars) return 0;
        out[n++] = static_cast<unsigned char>(*c);
    }
    for (const KZWChar* c = name; *c; ++c) {
        if (n + 1 >= outChars) return 0;
        out[n++] = *c;
    }
    out[n] = 0;
    return n;
}

int32_t ProbeWriteFile(const KZWChar* path, const void* data, int32_t bytes) {
    char native[4096];
    if (!path || bytes < 0 || (bytes > 0 && !data) || !ToUtf8(path, native, sizeof native)) return 0;
    FILE* f = fopen(native, "wb");
    if (!f) return 0;
    const size_t written = bytes ? fwrite(data, 1, static_cast<size_t>(bytes), f) : 0;
    const bool closed = fclose(f) == 0;
    return closed && written == static_cast<size_t>(bytes) ? 1 : 0;
}

int32_t ProbeDeleteFile(const KZWChar* path) {
    char native[4096];
    if (!path || !ToUtf8(path, native, sizeof native)) return 0;
    return unlink(native) == 0 ? 1 : 0;
}

#endif  // !_WIN32
