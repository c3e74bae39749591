// The walk the loading code makes over a layout, through the reader alone: a catalog's
// "elem" block, child tags of 4 characters, element keys through the 12-row key table,
// unknown widget blocks skipped. Shared by the reader benchmarks; nothing is created.
#pragma once

#include <string.h>

#include "kzui/kzui.h"

namespace kzbench {

const KeyTableRow kElementKeys[12] = {
    {"abbr", 1}, {"bind", 2}, {"chst", 3}, {"enab", 4},  {"halg", 5},  {"lnbk", 6},
    {"maxr", 7}, {"name", 8}, {"orig", 9}, {"size", 10}, {"unic", 11}, {"visi", 12},
};

inline KZWord Send(Handle* r, uint32_t sel, KZWord a, const void* b) {
    return KZInterface(r, FAM_READER, sel, a, reinterpret_cast<KZWord>(b));
}

// The element's attribute block, after its opening brace.
inline bool ReadElement(Handle* r, long* sink) {
    char name[256];
    for (;;) {
        if (Send(r, READ_AT_END, 0, nullptr)) return true;
        const KZWord key = Send(r, READ_LOOKUP, 12, kElementKeys);
        int32_t v = 0;
        KZRect rect;
        KZPoint pt = {0, 0};
        bool ok;
        switch (key) {
            case 0:
                ok = Send(r, READ_SKIP_BLOCK, 0, nullptr) != 0;
                break;
            case 2:
                ok = Send(r, READ_RECT, 0, &rect) != 0;
                *sink += rect.left;
                break;
            case 8:
                ok = Send(r, READ_STRING, 256, name) != 0;
                *sink += name[0];
                break;
            case 9:
            case 10:
                ok = Send(r, READ_POINT, 0, &pt) != 0;
                *sink += pt.x;
                break;
            default:
                ok = Send(r, READ_INT, 0, &v) != 0;
                *sink += v;
                break;
        }
        if (!ok) return false;
    }
}

// A catalog's block, after its opening brace: "elem", then children to the closing brace.
inline bool ReadCatalog(Handle* r, long* sink) {
    char tag[5];
    if (!Send(r, READ_TAG, 5, tag) || strcmp(tag, "elem") != 0 || !ReadElement(r, sink))
        return false;
    while (!Send(r, READ_AT_END, 0, nullptr)) {
        if (!Send(r, READ_TAG, 5, tag)) return false;
        bool ok;
        if (strcmp(tag, "cata") == 0) {
            ok = ReadCatalog(r, sink);
        } else if (strcmp(tag, "elem") == 0) {
            ok = ReadElement(r, sink);
        } else if (strcmp(tag, "butn") == 0) {
            ok = Send(r, READ_TAG, 5, tag) && ReadElement(r, sink) &&
                 Send(r, READ_AT_END, 0, nullptr);
        } else {
            // Unknown widget: its block from the inside; skip the entries and the brace.
            ok = true;
            while (ok && !Send(r, READ_AT_END, 0, nullptr))
                ok = Send(r, READ_SKIP_BLOCK, 0, nullptr) != 0;
        }
        if (!ok) return false;
    }
    return true;
}

// A reader on the file at path, its first tag, and the walk; true when it read whole.
inline bool WalkLayout(const char16_t* path, long* sink) {
    Handle* r = KZCreateObj(TYPE_READER);
    char tag[1024];
    const bool ok = Send(r, READ_OPEN, 0, path) && Send(r, READ_TAG, 1024, tag) &&
                    strcmp(tag, "cata") == 0 && ReadCatalog(r, sink);
    KZRelease(r);
    return ok;
}

}  // namespace kzbench
