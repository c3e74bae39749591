// A layout loaded as the loading code reads it, for the benchmarks that time or walk a tree:
// a reader on the file, its first tag read with a 1024-byte buffer, and a new root catalog
// loading the rest through ELEM_LOAD. No environment: the catalog holds the tree.
#pragma once

#include <string.h>

#include <chrono>
#include <string>

#include "kzui/kzui.h"

namespace kzbench {

inline KZWord W(const void* p) { return reinterpret_cast<KZWord>(p); }

// The root catalog of the layout at path (a narrow, ASCII path), or null on failure.
inline Handle* LoadLayout(const std::string& path) {
    const std::u16string wide(path.begin(), path.end());
    Handle* reader = KZCreateObj(TYPE_READER);
    char tag[1024] = {0};
    Handle* root = nullptr;
    if (KZInterface(reader, FAM_READER, READ_OPEN, 0, W(wide.c_str())) &&
        KZInterface(reader, FAM_READER, READ_TAG, sizeof(tag), W(tag)) &&
        strcmp(tag, "cata") == 0) {
        root = KZCreateObj(TYPE_CATA);
        LoadContext context;
        memset(&context, 0, sizeof(context));
        context.namePrefixLength = -1;
        if (!KZInterface(root, FAM_ELEM, ELEM_LOAD, W(reader), W(&context))) {
            KZRelease(root);
            root = nullptr;
        }
    }
    KZRelease(reader);
    return root;
}

inline KZWord KZ_CALL CountVisit(Handle*, KZWord userData) {
    ++*reinterpret_cast<int64_t*>(userData);
    return 1;
}

// Elements of the tree under root, root included.
inline int64_t CountElements(Handle* root) {
    int64_t visited = 0;
    WalkRequest request = {CountVisit, W(&visited)};
    KZInterface(root, FAM_CATA, CATA_WALK, WALK_FORWARD, W(&request));
    return visited;
}

using Clock = std::chrono::steady_clock;
inline double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace kzbench
