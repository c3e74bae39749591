// KZCreateEnv: a layout file into a new environment registered under a window.
//
// Ownership during the load: the reader, the environment and the root catalog are this
// function's own references until the end; the environment takes a second reference to the
// root. Any failure releases what was made (root, environment, reader, in that order), so a
// failed load leaves no object and no registration behind; success hands the caller the
// environment's only reference.
#include "env/environment.h"
#include "env/ui_manager.h"
#include "runtime/word.h"

namespace {

// Both file names are formed in buffers of this many characters, terminator included.
constexpr int32_t kPathChars = 256;
constexpr int32_t kExtensionChars = 4;  // ".kzd", ".kzi"
constexpr int32_t kMaxBaseChars = kPathChars - kExtensionChars - 1;

// The base path's length, or -1 when it is longer than kMaxBaseChars (read no further).
int32_t BaseLength(const KZWChar* base) {
    int32_t n = 0;
    while (base[n]) {
        if (++n > kMaxBaseChars) return -1;
    }
    return n;
}

void FormPath(KZWChar* out, const KZWChar* base, int32_t length, char extension) {
    for (int32_t i = 0; i < length; ++i) out[i] = base[i];
    out[length] = '.';
    out[length + 1] = 'k';
    out[length + 2] = 'z';
    out[length + 3] = static_cast<KZWChar>(extension);
    out[length + 4] = 0;
}

Handle* Fail(Handle* root, Handle* env, Handle* reader) {
    KZRelease(root);
    KZRelease(env);
    KZRelease(reader);
    return nullptr;
}

}  // namespace

extern "C" KZ_API Handle* KZ_CALL KZCreateEnv(KZWindow window, const KZWChar* basePath) {
    if (!UiManagerExists() || !basePath) return nullptr;
    const int32_t length = BaseLength(basePath);
    if (length < 0) return nullptr;
    KZWChar layoutPath[kPathChars];
    KZWChar resourcePath[kPathChars];
    FormPath(layoutPath, basePath, length, 'd');
    FormPath(resourcePath, basePath, length, 'i');

    Handle* reader = KZCreateObj(TYPE_READER);
    if (!reader) return nullptr;
    if (!KZInterface(reader, FAM_READER, READ_OPEN, 0, AsWord(layoutPath)))
        return Fail(nullptr, nullptr, reader);
    // The tag is read into the context's name buffer, which the load then starts from empty.
    LoadContext context;
    if (!KZInterface(reader, FAM_READER, READ_TAG, sizeof context.name, AsWord(context.name)))
        return Fail(nullptr, nullptr, reader);
    const char* tag = context.name;
    if (tag[0] != 'c' || tag[1] != 'a' || tag[2] != 't' || tag[3] != 'a' || tag[4] != 0)
        return Fail(nullptr, nullptr, reader);

    Handle* env = KZCreateObj(TYPE_ENV);  // its init makes the canvas
    if (!env) return Fail(nullptr, nullptr, reader);
    Handle* canvas = GetEnvCanvas(env);
    Handle* root = KZCreateObj(TYPE_CATA);
    if (!root) return Fail(nullptr, env, reader);
    KZInterface(canvas, FAM_BASE, CANVAS_LOAD, 0, AsWord(resourcePath));
    KZInterface(env, FAM_BASE, ENV_SET_ROOT, 0, AsWord(root));

    context.environment = env;
    context.canvas = canvas;
    context.namePrefixLength = -1;
    context.name[0] = 0;
    if (!KZInterface(root, FAM_ELEM, ELEM_LOAD, AsWord(reader), AsWord(&context)))
        return Fail(root, env, reader);
    KZInterface(root, FAM_ELEM, ELEM_MAKE_RELATIVE, 0, 0);
    // An environment that its window does not list would be a failure reported as success.
    if (!RegisterEnv(window, env)) return Fail(root, env, reader);
    KZRelease(root);
    KZRelease(reader);
    return env;
}
