// The probe's window facts and scratch files on the headless platform. Files are ordinary
// files under the temporary directory; their UTF-16 paths become UTF-8 through the headless
// platform's own conversion.
#ifndef _WIN32
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "kzui/headless.h"
#include "platform/headless/window_system.h"
#include "support/probe.h"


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
    if (!path || bytes < 0 || (bytes > 0 && !data)) return 0;
    char* native = PathToUtf8(path);
    if (!native) return 0;
    FILE* f = fopen(native, "wb");
    free(native);
    if (!f) return 0;
    const size_t written = bytes ? fwrite(data, 1, static_cast<size_t>(bytes), f) : 0;
    const bool closed = fclose(f) == 0;
    return closed && written == static_cast<size_t>(bytes) ? 1 : 0;
}

int32_t ProbeDeleteFile(const KZWChar* path) {
    char* native = path ? PathToUtf8(path) : nullptr;
    if (!native) return 0;
    const int gone = unlink(native) == 0 ? 1 : 0;
    free(native);
    return gone;
}

#endif  // !_WIN32
