// Element geometry: positions, sizes, anchoring, scaling, clipping and hit testing.
#include "elements/element.h"

KZWord ElementGeometry(Handle*, ElementData*, uint32_t, KZWord, KZWord) { return 0; }
