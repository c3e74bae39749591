// The library's module instance, recorded by the process entry point.
#include "platform/platform.h"

namespace {
void* gModuleInstance = nullptr;
}

void* PlatModuleInstance(void) { return gModuleInstance; }
void PlatSetModuleInstance(void* instance) { gModuleInstance = instance; }
