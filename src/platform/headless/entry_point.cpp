// The shared object's process attach and detach: the counterpart of DllMain. The instance is
// the address of this object's own code, which identifies the module as HINSTANCE does.
#include "platform/headless/window_system.h"

namespace {

__attribute__((constructor)) void LibraryAttach() {
    KZProcessAttach(reinterpret_cast<void*>(&LibraryAttach));
}

// The window classes go last, as the process's do when it ends.
__attribute__((destructor)) void LibraryDetach() {
    KZProcessDetach();
    HeadlessReleaseClasses();
}

}  // namespace
