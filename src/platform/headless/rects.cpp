// The rectangle functions with the window system's rules: right and bottom are exclusive, a
// rectangle with right <= left or bottom <= top is empty, and every null argument gives the
// failing answer. Pure functions; thread-safe.
#include "platform/platform.h"

int32_t PlatIsRectEmpty(const KZRect* rect) {
    if (!rect) return 1;
    return rect->right <= rect->left || rect->bottom <= rect->top;
}

int32_t PlatSetRect(KZRect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!rect) return 0;
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
    return 1;
}

int32_t PlatPtInRect(const KZRect* rect, KZPoint point) {
    if (!rect) return 0;
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

// `out` may be `a` or `b`: both are read before it is written.
int32_t PlatIntersectRect(KZRect* out, const KZRect* a, const KZRect* b) {
    if (!out || !a || !b) return 0;
    KZRect r;
    r.left = a->left > b->left ? a->left : b->left;
    r.top = a->top > b->top ? a->top : b->top;
    r.right = a->right < b->right ? a->right : b->right;
    r.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    if (PlatIsRectEmpty(a) || PlatIsRectEmpty(b) || PlatIsRectEmpty(&r)) {
        *out = KZRect{0, 0, 0, 0};
        return 0;
    }
    *out = r;
    return 1;
}
