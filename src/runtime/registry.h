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
