// The environment class: its descriptor and window field; the behaviour arrives with the
// environment proper.
#include "env/environment.h"

#include "runtime/builtin_classes.h"

namespace {

struct EnvData {
    KZWindow window;
    Handle* root;
    Handle* canvas;
    uint32_t flags;
    KZRect rect;
    KZRegion region;
};

KZWord KZ_CALL PlaceholderProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 0; }
KZWord KZ_CALL RefuseCopy(Handle*, Handle*) { return 0; }

ClassDesc gDesc = {nullptr, 0, 0, KZ_CLASS_FLAG_BUILTIN, sizeof(EnvData), nullptr, nullptr,
                   RefuseCopy, PlaceholderProc, nullptr};

}  // namespace

ClassDesc* EnvClassDesc() { return &gDesc; }

KZWindow GetEnvWindow(Handle* environment) {
    // Class-checked: a host may hand any handle where an environment is expected.
    auto* data = static_cast<EnvData*>(CKZGetObjData(TYPE_ENV, environment));
    return data ? data->window : nullptr;
}

void SetEnvWindow(Handle* environment, KZWindow window) {
    auto* data = static_cast<EnvData*>(CKZGetObjData(TYPE_ENV, environment));
    if (data) data->window = window;
}

Handle* GetEnvCanvas(Handle* environment) {
    auto* data = static_cast<EnvData*>(CKZGetObjData(TYPE_ENV, environment));
    return data ? data->canvas : nullptr;
}

Handle* FindElementAt(Handle*, const KZPoint*) { return nullptr; }
