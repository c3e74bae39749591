// The descriptors of the library's own classes, each defined beside its class. KZInit
// registers them in the order root, element, catalog, environment, pop-up environment,
// reader; the descriptors are static records whose derived fields registration rewrites.
#pragma once

#include "kzui/kzui.h"

ClassDesc* RootClassDesc();
ClassDesc* ElementClassDesc();
ClassDesc* CatalogClassDesc();
ClassDesc* EnvClassDesc();
ClassDesc* PopEnvClassDesc();
ClassDesc* ReaderClassDesc();
