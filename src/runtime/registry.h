// The class registry as the object code uses it.
#pragma once

#include "kzui/kzui.h"

struct LockedList;

// The descriptor registered under a type id, or null (also while the registry is absent).
ClassDesc* FindClass(KZTypeId type);
bool RegistryPresent();
// The two parallel registry lists, for inspection; null while absent.
LockedList* RegistryTypeList();
LockedList* RegistryDescriptorList();

// How many times CKZSetObjType has given a live object another class: 0 until the first
// change, never 0 again after it (not even across shut-down and start-up). Code above the
// runtime that keeps facts derived from an object's class (which classes a tree holds) can
// tell from it that such facts may have gone stale.
extern uint32_t gClassChanges;  // registry.cpp; written only by CKZSetObjType
inline uint32_t ClassChanges() { return gClassChanges; }

// The registry's lifetime, driven by the library's start-up and shut-down (library.cpp).
// RegistryAllocated answers whether either list exists, also one left by a start-up that
// could create only the other; DestroyRegistry frees both and empties the lookup cache.
bool RegistryAllocated();
void CreateRegistry();
void DestroyRegistry();
