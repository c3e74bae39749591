// KZCreateEnv: a layout file into a registered environment. Placeholder until loading lands.
#include "kzui/kzui.h"

extern "C" KZ_API Handle* KZ_CALL KZCreateEnv(KZWindow, const KZWChar*) { return nullptr; }
