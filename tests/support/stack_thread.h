// Runs a piece of test code on a thread of its own with a stack of a chosen size, as a host's
// worker thread or a small main thread would give the library. std::thread cannot choose its
// stack, so each platform's own thread call is used.
#pragma once

#include <stddef.h>

#include <functional>

namespace kztest {

// Runs body on a new thread whose stack is stackBytes long, and waits for it. False when the
// thread could not be started (body has not run).
bool RunOnStack(size_t stackBytes, const std::function<void()>& body);

}  // namespace kztest
