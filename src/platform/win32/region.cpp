// Win32 rectangular regions and their combination (gdi32).
#include <windows.h>

#include "platform/platform.h"

// Passes region handles, modes and results to and from gdi32 untranslated, so the build must stop
// if a handle's size or a constant differs. A created region stays with the caller until
// PlatDeleteRegion.
static_assert(sizeof(KZRegion) == sizeof(HRGN), "KZRegion is HRGN");
static_assert(KZ_RGN_AND == RGN_AND && KZ_RGN_OR == RGN_OR && KZ_RGN_XOR == RGN_XOR &&
                  KZ_RGN_DIFF == RGN_DIFF && KZ_RGN_COPY == RGN_COPY,
              "combination modes are gdi32's");
static_assert(KZ_RGN_ERROR == ERROR && KZ_NULLREGION == NULLREGION &&
                  KZ_SIMPLEREGION == SIMPLEREGION && KZ_COMPLEXREGION == COMPLEXREGION,
              "combination results are gdi32's");

KZRegion PlatCreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return CreateRectRgn(left, top, right, bottom);
}

int32_t PlatCombineRgn(KZRegion dst, KZRegion a, KZRegion b, int32_t mode) {
    if (!dst || !a) return KZ_RGN_ERROR;
    // KZ_RGN_COPY takes its result from a alone, so b may be null in that mode only.
    if (mode != KZ_RGN_COPY && !b) return KZ_RGN_ERROR;
    return CombineRgn(dst, a, b, mode);
}

int32_t PlatDeleteRegion(KZRegion region) {
    if (!region) return 0;
    return DeleteObject(region) ? 1 : 0;
}
