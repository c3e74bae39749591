// Element attributes: reading an element's block of a layout file.
#include "elements/element.h"

KZWord LoadElementAttributes(Handle*, ElementData*, Handle*) { return 1; }
