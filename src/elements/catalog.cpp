// The catalog class: its descriptor; the behaviour arrives with the catalog proper.
#include "kzui/kzui.h"
#include "runtime/builtin_classes.h"

namespace {

KZWord KZ_CALL PlaceholderProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 0; }

ClassDesc gDesc = {nullptr, 0, 0, KZ_CLASS_FLAG_BUILTIN, sizeof(void*), nullptr, nullptr, nullptr,
                   PlaceholderProc, nullptr};

}  // namespace

ClassDesc* CatalogClassDesc() { return &gDesc; }
