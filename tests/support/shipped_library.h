// The shipped library as a host loads it: kzui.dll through LoadLibraryW and GetProcAddress,
// libkzui.so through dlopen and dlsym. Its state is its own, apart from the static core that
// the test programs link.
#pragma once

#include <stdio.h>

// Loads the library from the build tree; null when it cannot be loaded.
void* ShippedLibraryLoad(void);
// The address of an exported name; null when the library does not export it.
void* ShippedLibrarySymbol(void* library, const char* name);
// 1 when the library was unloaded (or its reference dropped).
int   ShippedLibraryUnload(void* library);
// Opens a file of the source tree, by its path relative to the tree's root, for reading.
FILE* OpenSourceTreeFile(const char* relative);
