// The description reader class: its descriptor; the behaviour arrives with the reader proper.
#include "kzui/kzui.h"
#include "runtime/builtin_classes.h"

namespace {

KZWord KZ_CALL PlaceholderProc(Handle*, uint32_t, uint32_t, KZWord, KZWord) { return 0; }
KZWord KZ_CALL RefuseCopy(Handle*, Handle*) { return 0; }

ClassDesc gDesc = {nullptr, 0, 0, KZ_CLASS_FLAG_BUILTIN, 0, nullptr, nullptr, RefuseCopy,
                   PlaceholderProc, nullptr};

}  // namespace

ClassDesc* ReaderClassDesc() { return &gDesc; }
