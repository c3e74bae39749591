// Win32 invalidation, painting and the look into the message queue.
#include <windows.h>

#include <stddef.h>

#include "platform/platform.h"

// BeginPaint fills the PAINTSTRUCT kept in the opaque storage; EndPaint is handed that same
// record, so a caller that edits the public copies cannot confuse the window system.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(PlatPaint::opaque), "paint storage too small");
static_assert(alignof(PAINTSTRUCT) <= 8, "paint storage under-aligned");
static_assert(sizeof(KZDC) == sizeof(HDC), "KZDC is HDC");

int32_t PlatInvalidateRect(KZWindow window, const KZRect* rect, int32_t erase) {
    return InvalidateRect(window, reinterpret_cast<const RECT*>(rect), erase ? TRUE : FALSE) ? 1
                                                                                             : 0;
}

static PAINTSTRUCT* AsPaintStruct(PlatPaint* ps) {
    return reinterpret_cast<PAINTSTRUCT*>(ps->opaque);
}

KZDC PlatBeginPaint(KZWindow window, PlatPaint* ps) {
    if (!ps) return nullptr;
    PAINTSTRUCT* native = AsPaintStruct(ps);
    *native = PAINTSTRUCT{};
    HDC dc = BeginPaint(window, native);
    ps->dc = dc;
    ps->paint = KZRect{native->rcPaint.left, native->rcPaint.top, native->rcPaint.right,
                       native->rcPaint.bottom};
    ps->erase = (dc && native->fErase) ? 1 : 0;
    if (!dc) ps->paint = KZRect{0, 0, 0, 0};
    return dc;
}

int32_t PlatEndPaint(KZWindow window, const PlatPaint* ps) {
    if (!ps) return 0;
    // EndPaint only reads the record; the storage is ours and was filled by BeginPaint.
    PAINTSTRUCT native = *reinterpret_cast<const PAINTSTRUCT*>(ps->opaque);
    if (!native.hdc) return 0;
    return EndPaint(window, &native) ? 1 : 0;
}

int32_t PlatPeekWaiting(KZWindow window, uint32_t first, uint32_t last) {
    MSG msg;
    return PeekMessageW(&msg, window, first, last, PM_NOREMOVE) ? 1 : 0;
}
