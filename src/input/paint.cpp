// Painting. Placeholder until painting lands.
#include "kzui/kzui.h"

extern "C" KZ_API void KZ_CALL KZUpdate(UiEvent**, KZDC, const KZRect*, KZWord) {}
