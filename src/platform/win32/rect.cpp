// Win32 rectangle functions. The geometry records are the platform's own, field for field.
#include <windows.h>

#include <stddef.h>

#include "platform/platform.h"

// Hands the library's rectangles to user32 by reinterpreting their memory instead of converting
// them, which works only while the layouts compared here agree. Null pointers are answered before
// the call, and a nonzero BOOL becomes 1.
static_assert(sizeof(KZRect) == sizeof(RECT) && offsetof(KZRect, left) == offsetof(RECT, left) &&
                  offsetof(KZRect, top) == offsetof(RECT, top) &&
                  offsetof(KZRect, right) == offsetof(RECT, right) &&
                  offsetof(KZRect, bottom) == offsetof(RECT, bottom),
              "KZRect is RECT");
static_assert(sizeof(KZPoint) == sizeof(POINT) && offsetof(KZPoint, x) == offsetof(POINT, x) &&
                  offsetof(KZPoint, y) == offsetof(POINT, y),
              "KZPoint is POINT");
static_assert(sizeof(KZSize) == sizeof(SIZE) && offsetof(KZSize, cx) == offsetof(SIZE, cx) &&
                  offsetof(KZSize, cy) == offsetof(SIZE, cy),
              "KZSize is SIZE");

static const RECT* AsRect(const KZRect* r) { return reinterpret_cast<const RECT*>(r); }

int32_t PlatIntersectRect(KZRect* out, const KZRect* a, const KZRect* b) {
    if (!out || !a || !b) return 0;
    // Touching edges do not intersect: {0,0,10,10} with {10,0,20,10} answers 0 and leaves out all
    // zeros.
    return IntersectRect(reinterpret_cast<RECT*>(out), AsRect(a), AsRect(b)) ? 1 : 0;
}

int32_t PlatPtInRect(const KZRect* rect, KZPoint point) {
    if (!rect) return 0;
    // Left and top edges are inside, right and bottom are not: in {0,0,10,10}, (0,0) gives 1 and
    // (10,5) gives 0.
    return PtInRect(AsRect(rect), POINT{point.x, point.y}) ? 1 : 0;
}

// A missing rectangle is empty, as IsRectEmpty answers.
int32_t PlatIsRectEmpty(const KZRect* rect) {
    if (!rect) return 1;
    // Zero or negative width or height is empty, so {5,5,5,9} gives 1.
    return IsRectEmpty(AsRect(rect)) ? 1 : 0;
}

int32_t PlatSetRect(KZRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!rect) return 0;
    return SetRect(reinterpret_cast<RECT*>(rect), left, top, right, bottom) ? 1 : 0;
}
