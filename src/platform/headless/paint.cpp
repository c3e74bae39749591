// Invalidation and painting. Each window keeps the bounding rectangle of what was
// invalidated, clipped to its client area, and whether the background is to be erased;
// BeginPaint hands the rectangle out as the paint rectangle and validates the window, so
// that what is invalidated while painting makes a new WM_PAINT. Windows that are not
// visible gather no invalid area. A window's device context is its own handle value + 2,
// which maps it back to the window while the window lives.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

void Invalidate(WindowRec* w, const KZRect* rect, bool erase) {
    if (!(w->style & KZ_WS_VISIBLE)) return;
    KZRect client = HeadlessClientRect(*w);
    KZRect part;
    if (rect) {
        if (!PlatIntersectRect(&part, rect, &client)) return;
    } else {
        if (PlatIsRectEmpty(&client)) return;
        part = client;
    }
    if (!w->updatePending) {
        w->update = part;
    } else {
        KZRect& u = w->update;
        if (part.left < u.left) u.left = part.left;
        if (part.top < u.top) u.top = part.top;
        if (part.right > u.right) u.right = part.right;
        if (part.bottom > u.bottom) u.bottom = part.bottom;
    }
    w->updatePending = true;
    if (erase) w->erasePending = true;
}

}  // namespace

void HeadlessInvalidateWhole(uintptr_t window, bool erase) {
    if (WindowRec* w = HeadlessFindWindow(window)) Invalidate(w, nullptr, erase);
}

void HeadlessInvalidatePart(uintptr_t window, const KZRect& client, bool erase) {
    if (WindowRec* w = HeadlessFindWindow(window)) Invalidate(w, &client, erase);
}

void HeadlessClipUpdate(uintptr_t window) {
    WindowRec* w = HeadlessFindWindow(window);
    if (!w || !w->updatePending) return;
    KZRect client = HeadlessClientRect(*w);
    KZRect kept;
    if (PlatIntersectRect(&kept, &w->update, &client)) {
        w->update = kept;
    } else {
        w->updatePending = false;
        w->erasePending = false;
        w->update = KZRect{0, 0, 0, 0};
    }
}

int32_t PlatInvalidateRect(KZWindow window, const KZRect* rect, int32_t erase) {
    uintptr_t id = HandleValue(window);
    if (!id) {
        // No window: every window is redrawn whole.
        for (int32_t i = 0; i < HeadlessWindowCount(); ++i)
            Invalidate(HeadlessWindowAt(i), nullptr, erase != 0);
        return 1;
    }
    WindowRec* w = HeadlessFindWindow(id);
    if (!w) return 0;
    Invalidate(w, rect, erase != 0);
    return 1;
}

KZDC PlatBeginPaint(KZWindow window, PlatPaint* ps) {
    uintptr_t id = HandleValue(window);
    WindowRec* w = HeadlessFindWindow(id);
    if (!w || !ps) return nullptr;
    memset(ps, 0, sizeof(*ps));
    KZDC dc = reinterpret_cast<KZDC>(id + kDcOffset);
    ps->dc = dc;
    if (w->updatePending) ps->paint = w->update;
    bool erase = w->erasePending;
    w->updatePending = false;
    w->erasePending = false;
    w->update = KZRect{0, 0, 0, 0};
    if (erase) {
        // The procedure erases; when it answers 0 the painter is told to erase instead.
        ps->erase = HeadlessSend(id, kWmEraseBkgnd, reinterpret_cast<uintptr_t>(dc), 0) == 0;
    }
    return dc;
}

int32_t PlatEndPaint(KZWindow window, const PlatPaint* ps) {
    return HeadlessFindWindow(HandleValue(window)) && ps ? 1 : 0;
}

extern "C" {

KZ_API int32_t KZHGetUpdateRect(KZWindow w, KZRect* out) {
    const WindowRec* rec = HeadlessFindWindow(HandleValue(w));
    bool pending = rec && rec->updatePending;
    if (out) *out = pending ? rec->update : KZRect{0, 0, 0, 0};
    return pending ? 1 : 0;
}

KZ_API KZWindow KZHDCWindow(KZDC dc) {
    uintptr_t value = HandleValue(dc);
    if (value % 4 != kDcOffset) return nullptr;
    const WindowRec* w = HeadlessFindWindow(value - kDcOffset);
    return w ? WindowHandle(w->id) : nullptr;
}

}  // extern "C"
