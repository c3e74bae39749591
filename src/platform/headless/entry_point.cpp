// The shared object's process attach and detach: the counterpart of DllMain. The instance is
// the address of this object's own code, which identifies the module as HINSTANCE does.
#include "platform/platform.h"

namespace {

__attribute__((constructor)) void LibraryAttach() {
    KZProcessAttach(reinterpret_cast<void*>(&LibraryAttach));
}

__attribute__((destructor)) void LibraryDetach() { KZProcessDetach(); }

}  // namespace
