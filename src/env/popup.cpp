// The pop-up environment class: its descriptor; the behaviour arrives with the pop-ups proper.
#include "kzui/kzui.h"
#include "runtime/builtin_classes.h"

namespace {

KZWord KZ_CALL PlaceholderProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 0; }

ClassDesc gDesc = {nullptr, 0, 0, KZ_CLASS_FLAG_BUILTIN, 3 * sizeof(void*), nullptr, nullptr, nullptr,
                   PlaceholderProc, nullptr};

}  // namespace

ClassDesc* PopEnvClassDesc() { return &gDesc; }

#include "env/popup.h"

int32_t IsPopupWindow(KZWindow) { return 0; }
void ForgetPopupOwner(Handle*) {}

extern "C" {
KZ_API Handle* KZ_CALL KZCreatePopEnv(Handle*, const KZPoint*, const KZSize*, KZWindow*) { return nullptr; }
KZ_API Handle* KZ_CALL KZGetNextPopEnv(Handle*) { return nullptr; }
}
