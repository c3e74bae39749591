// The library's own classes: the descriptor of each is a static record defined beside its
// class, whose derived fields registration rewrites. KZInit (library.cpp) registers them in
// the order root, element, catalog, environment, pop-up environment, reader; the root class
// belongs to the object runtime and is declared with it (runtime/object.h).
#pragma once

#include "kzui/kzui.h"
#include "runtime/object.h"

ClassDesc* ElementClassDesc();  // 'elem', parent the root       (elements/element.cpp)
ClassDesc* CatalogClassDesc();  // 'cata', parent 'elem'         (elements/catalog.cpp)
ClassDesc* EnvClassDesc();      // 2, parent the root            (env/environment.cpp)
ClassDesc* PopEnvClassDesc();   // 3, parent the environment     (env/popup.cpp)
ClassDesc* ReaderClassDesc();   // 11, parent the root           (reader/reader.cpp)
