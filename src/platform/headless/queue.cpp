// The thread's message queue: posted messages in order of posting, WM_PAINT synthesized for
// windows whose update rectangle is pending, WM_TIMER synthesized for due timers. Retrieval
// follows the platform's priorities: posted messages first, then WM_PAINT, then WM_TIMER;
// the window filter takes the window and its child windows (no window: every window of the
// thread and the thread's own messages) and the range filter applies to all three kinds.
// WM_PAINT is never removed by retrieval: it comes back until the window is validated.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

PlainArray<QueuedMessage> gPosted;

bool InRange(uint32_t msg, uint32_t first, uint32_t last) {
    if (first == 0 && last == 0) return true;  // no range: every message
    return msg >= first && msg <= last;
}

bool WindowMatches(uintptr_t filter, uintptr_t window) {
    if (!filter) return true;
    return window && HeadlessIsSelfOrChild(filter, window);
}

bool Contains(const PlainArray<uintptr_t>& set, uintptr_t id) {
    for (int32_t i = 0; i < set.Count(); ++i)
        if (set[i] == id) return true;
    return false;
}

// Which windows may have WM_PAINT generated: all, all but those listed, or none.
struct PaintPolicy {
    const PlainArray<uintptr_t>* painted;  // null: none excluded
    bool none;
};

// The next message the filters let through; *synthesized tells a generated WM_PAINT.
bool Peek(uintptr_t filter, uint32_t first, uint32_t last, bool remove, PaintPolicy policy,
          QueuedMessage* out, bool* synthesized) {
    *synthesized = false;
    for (int32_t i = 0; i < gPosted.Count(); ++i) {
        const QueuedMessage& m = gPosted[i];
        if (WindowMatches(filter, m.window) && InRange(m.message, first, last)) {
            *out = m;
            if (remove) {
                gPosted.RemoveAt(i);
                HeadlessKeyRetrieved(*out);
            }
            return true;
        }
    }
    if (!policy.none && InRange(KZ_WM_PAINT, first, last)) {
        for (int32_t i = 0; i < HeadlessWindowCount(); ++i) {
            const WindowRec* w = HeadlessWindowAt(i);
            if (!w->updatePending || !WindowMatches(filter, w->id)) continue;
            if (policy.painted && Contains(*policy.painted, w->id)) continue;
            *out = QueuedMessage{w->id, KZ_WM_PAINT, 0, 0, PlatGetTickCount(), false};
            *synthesized = true;
            return true;
        }
    }
    if (InRange(KZ_WM_TIMER, first, last)) return HeadlessTakeDueTimer(filter, remove, out);
    return false;
}

}  // namespace

bool HeadlessPost(uintptr_t window, uint32_t msg, uintptr_t wParam, intptr_t lParam, bool input) {
    if (window && !HeadlessFindWindow(window)) return false;
    return gPosted.Push(QueuedMessage{window, msg, wParam, lParam, PlatGetTickCount(), input});
}

void HeadlessDropMessagesOf(uintptr_t window) {
    for (int32_t i = gPosted.Count() - 1; i >= 0; --i)
        if (gPosted[i].window == window) gPosted.RemoveAt(i);
}

void HeadlessResetQueue() { gPosted.Release(); }

int32_t PlatPeekWaiting(KZWindow window, uint32_t first, uint32_t last) {
    uintptr_t filter = HandleValue(window);
    if (filter && !HeadlessFindWindow(filter)) return 0;
    QueuedMessage m;
    bool synthesized;
    return Peek(filter, first, last, false, PaintPolicy{nullptr, false}, &m, &synthesized) ? 1 : 0;
}

extern "C" {

KZ_API int32_t KZHPost(KZWindow w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return HeadlessPost(HandleValue(w), msg, wParam, lParam) ? 1 : 0;
}

KZ_API int32_t KZHPostThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return HeadlessPost(0, msg, wParam, lParam) ? 1 : 0;
}

KZ_API int32_t KZHPending(void) { return gPosted.Count(); }

KZ_API int32_t KZHPump(void) {
    // Each window's WM_PAINT is dispatched at most once per call, so that a procedure that
    // never validates cannot hold the pump; if that list cannot grow, no more paints are
    // generated in this call.
    PlainArray<uintptr_t> painted;
    PaintPolicy policy{&painted, false};
    int32_t count = 0;
    QueuedMessage m;
    bool synthesized;
    while (Peek(0, 0, 0, true, policy, &m, &synthesized)) {
        if (synthesized && !painted.Push(m.window)) policy.none = true;
        ++count;
        // A message to the thread has no procedure to go to; it is taken off all the same.
        if (m.window) HeadlessSend(m.window, m.message, m.wParam, m.lParam);
    }
    painted.Release();
    return count;
}

}  // extern "C"
