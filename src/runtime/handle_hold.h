// A reference held for the length of a scope, so that an object survives handlers that
// release it while a step still has to touch it. A handle whose count is 0 is not a live
// reference and is left alone. (While an object's finish callbacks run, the runtime pins its
// count at 1, so a hold taken then is balanced and never finishes the object a second time.)
#pragma once

#include "kzui/kzui.h"

class HandleHold {
public:
    explicit HandleHold(Handle* h) : h_(KZRetainCount(h) > 0 ? KZRetain(h) : nullptr) {}
    ~HandleHold() { KZRelease(h_); }
    HandleHold(const HandleHold&) = delete;
    HandleHold& operator=(const HandleHold&) = delete;

private:
    Handle* h_;
};
