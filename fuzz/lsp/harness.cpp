// Fuzz harness for kzd lsp's message handling. An input is the byte stream an editor would
// write to the server, fed in pieces whose sizes come from the input's first byte. Checked on
// every input: everything the server writes is a sequence of Content-Length frames whose
// bodies are JSON-RPC 2.0 objects, a request's answer carries its id, and nothing crashes or
// leaks (the sanitizers watch).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <nlohmann/json.hpp>

#include "lsp.h"

namespace {

[[noreturn]] void Fail(const char* what, int line) {
    fprintf(stderr, "lsp fuzz check failed: %s (harness.cpp:%d)\n", what, line);
    abort();
}
#define KZ_LSP_CHECK(cond)                  \
    do {                                    \
        if (!(cond)) Fail(#cond, __LINE__); \
    } while (0)

void CheckOutput(const std::string& out) {
    size_t at = 0;
    while (at < out.size()) {
        KZ_LSP_CHECK(out.compare(at, 16, "Content-Length: ") == 0);
        const size_t end = out.find("\r\n\r\n", at);
        KZ_LSP_CHECK(end != std::string::npos);
        const size_t length = static_cast<size_t>(strtoull(out.c_str() + at + 16, nullptr, 10));
        KZ_LSP_CHECK(end + 4 + length <= out.size());
        const nlohmann::json m = nlohmann::json::parse(out.substr(end + 4, length), nullptr, false);
        KZ_LSP_CHECK(m.is_object() && m.value("jsonrpc", "") == "2.0");
        KZ_LSP_CHECK(m.contains("method") || m.contains("id"));
        at = end + 4 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Pieces of 1 to 256 bytes: frames, headers and bodies split anywhere. After each piece the
    // input is idle, so the server checks what changed, as its loop does; every third check
    // is told that newer input waits and gives way.
    const size_t piece = static_cast<size_t>(data[0]) + 1;
    kzd::LspServer server({});
    unsigned asked = 0;
    server.SetInterrupt([&asked] { return ++asked % 3 == 0; });
    std::string out;
    for (size_t at = 1; at < size && !server.exited(); at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        server.Feed(reinterpret_cast<const char*>(data) + at, n, &out);
        if (!server.exited()) server.Flush(&out);
    }
    CheckOutput(out);
    return 0;
}
