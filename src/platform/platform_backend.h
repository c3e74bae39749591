// What each backend supplies beneath the shared parts of the seam (alloc.cpp, rect.cpp).
#pragma once

#include "platform/platform.h"

void* PlatRawGlobalAlloc(size_t bytes);  // fixed global memory, uncounted
void  PlatRawGlobalFree(void* block);
