// The library's lifetime: the counted start-up and shut-down, and the process hooks.
//
// This is the one place that knows every subsystem at once. Start-up makes the registry,
// the root class, the UI manager and then the built-in classes, in that order; the last
// shut-down undoes it. The count is unlocked: start-up and shut-down belong to one thread.
#include "builtin_classes.h"
#include "env/popup.h"
#include "env/ui_manager.h"
#include "platform/platform.h"
#include "runtime/registry.h"

namespace {

int32_t gInitCount = 0;

}  // namespace

void KZProcessAttach(void* instance) { PlatSetModuleInstance(instance); }

// The manager's timer window must not outlive the module that owns its window procedure.
void KZProcessDetach(void) { DestroyUiManager(); }

extern "C" {

KZ_API int32_t KZ_CALL KZInit(void) {
    if (gInitCount != 0 || RegistryAllocated()) {
        gInitCount++;
        return 1;
    }
    CreateRegistry();
    RegisterCKZClass(TYPE_ROOT, 0, RootClassDesc());
    CreateUiManager();
    RegisterCKZClass(TYPE_ELEM, TYPE_ROOT, ElementClassDesc());
    RegisterCKZClass(TYPE_CATA, TYPE_ELEM, CatalogClassDesc());
    RegisterCKZClass(TYPE_ENV, TYPE_ROOT, EnvClassDesc());
    RegisterCKZClass(TYPE_POPENV, TYPE_ENV, PopEnvClassDesc());
    RegisterCKZClass(TYPE_READER, TYPE_ROOT, ReaderClassDesc());
    gInitCount++;
    return 0;
}

KZ_API void KZ_CALL KZUninit(void) {
    if (gInitCount <= 0) return;
    if (--gInitCount > 0) return;
    // Live objects are not finished: their handles go with the pool. The pool is freed even
    // when the registry could not be created, so that no block can outlive the library. The
    // pop-up chains forget the pop-ups a host left open before their handles go, so that
    // neither the timer window's destruction below nor a later start-up walks them.
    ForgetPopupChains();
    FreeHandlePool();
    DestroyRegistry();
    DestroyUiManager();
}

}  // extern "C"
