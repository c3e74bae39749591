// What each backend supplies beneath the part of the seam that both share (alloc.cpp).
#pragma once

#include "platform/platform.h"

void* PlatRawGlobalAlloc(size_t bytes);  // fixed global memory, uncounted
void PlatRawGlobalFree(void* block);
