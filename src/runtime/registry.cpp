// Class registry and library lifetime.
#include "platform/platform.h"

void KZProcessAttach(void* instance) { PlatSetModuleInstance(instance); }
void KZProcessDetach(void) {}
