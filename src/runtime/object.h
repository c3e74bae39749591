// Handles and bodies, as the rest of the runtime sees them.
//
// A Handle is a reference-counted record pointing to a Body; several handles may share one
// body (copies), until one of them asks for a private duplicate (CopyOnWrite). A body begins
// with its header, which is the root class's data block; the data blocks of the class chain
// follow, each at its class's dataOffset.
#pragma once

#include "kzui/kzui.h"

struct Body {
    ClassDesc* desc;     // the body's class
    int32_t shareCount;  // handles sharing the body
};

struct Handle {
    Body* body;    // while the handle is free, links the pool's free list
    int32_t refs;  // the handle's own reference count
};

// The root class (type 1): every class descends from it, and its data block is the body
// header. A static record whose derived fields registration rewrites.
ClassDesc* RootClassDesc();

// Frees every handle block and empties the free list (the last KZUninit). Handles still in
// use become invalid.
void FreeHandlePool();
