// The tool watches the library's own loader read a file. KZCreateEnv creates its reader with
// KZCreateObj(TYPE_READER), so the tool puts a class of its own between that type id and the
// reader: a subclass of the reader that reports every message, and TYPE_READER registered
// again as a subclass of that one, without data or procedures of its own. The reader's code
// finds its state through its own descriptor, which stays in every new reader's class chain,
// so the readers made this way read exactly as before.
#include "tracker.h"

namespace kzd {
namespace {

constexpr KZTypeId kTracingType = KZ_FOURCC('k', 'z', 'd', 'T');

LoadTracker* g_tracker = nullptr;
int g_depth = 0;  // messages the reader sends itself are part of the outer one
bool (*g_interrupt)(void*) = nullptr;
void* g_interruptContext = nullptr;
bool g_interrupted = false;
unsigned g_calls = 0;

KZWord TracingProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

ClassDesc g_tracing = {
    nullptr,      // parent: filled by registration
    0,            // dataOffset: filled by registration
    0,            // typeId: filled by registration
    0,            // flags: filled by registration
    0,            // dataSize: the reader's state is all there is
    nullptr,      // init: the reader's
    nullptr,      // finish: the reader's
    nullptr,      // copy: the reader's
    TracingProc,  // messageProc
    nullptr,      // inheritedProc: the reader's procedure
};

ClassDesc g_alias = {
    nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr,
    nullptr,  // messageProc: the tracing procedure, taken from the parent
    nullptr,
};

KZWord TracingProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family != FAM_READER || !g_tracker)
        return g_tracing.inheritedProc(self, family, selector, a, b);
    // An interrupted load reads nothing more: every read answers 0 and the loader gives up
    // as at a file that ends early, releasing what it made. Asked every 512 reads, so that
    // the question costs nothing beside the load.
    if (g_depth == 0 && g_interrupt && !g_interrupted && ++g_calls % 512 == 0 &&
        g_interrupt(g_interruptContext))
        g_interrupted = true;
    if (g_depth == 0 && g_interrupted) return 0;
    ++g_depth;
    const KZWord result = g_tracing.inheritedProc(self, family, selector, a, b);
    --g_depth;
    if (g_depth == 0 && g_tracker) g_tracker->Replay(selector, a, b, result);
    return result;
}

}  // namespace

void SetTracker(LoadTracker* tracker) {
    g_tracker = tracker;
    g_depth = 0;
}

void SetInterrupt(bool (*interrupt)(void*), void* context) {
    g_interrupt = interrupt;
    g_interruptContext = context;
    g_interrupted = false;
    g_calls = 0;
}

bool Interrupted() { return g_interrupted; }

int32_t InstallTracingReader() {
    // Installed already since the library was last initialised.
    if (CKZFindInterface(kTracingType, TYPE_READER) == TracingProc) return 1;
    if (!RegisterCKZClass(kTracingType, TYPE_READER, &g_tracing)) return 0;
    if (!UnregisterCKZClass(TYPE_READER)) {
        UnregisterCKZClass(kTracingType);
        return 0;
    }
    return RegisterCKZClass(TYPE_READER, kTracingType, &g_alias);
}

}  // namespace kzd
