// Timers on the virtual clock. A timer is due when its period has elapsed; the queue then
// generates one WM_TIMER for it (wParam = its identifier, lParam = 0), however many periods
// went by, and its retrieval moves the next due time on by whole periods past the present,
// keeping the timer's phase. Periods below the platform's minimum are raised to it.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

struct TimerRec {
    uintptr_t window;  // 0: a timer of the thread
    uintptr_t id;
    uint32_t period;
    uint32_t due;  // tick count at which it is due; compared with wrap-around
};

PlainArray<TimerRec> gTimers;         // in order of creation
uintptr_t gNextThreadTimer = 0x7FFF;  // identifiers chosen for thread timers, downwards

int32_t FindTimer(uintptr_t window, uintptr_t id) {
    for (int32_t i = 0; i < gTimers.Count(); ++i)
        if (gTimers[i].window == window && gTimers[i].id == id) return i;
    return -1;
}

// Ticks until due: zero or negative when due (signed, so that the clock may wrap).
int32_t UntilDue(const TimerRec& t, uint32_t now) { return static_cast<int32_t>(t.due - now); }

}  // namespace

uintptr_t PlatSetTimer(KZWindow window, uintptr_t id, uint32_t periodMs) {
    uintptr_t w = HandleValue(window);
    if (w && !HeadlessFindWindow(w)) return 0;
    if (periodMs < kUserTimerMinimum) periodMs = kUserTimerMinimum;
    if (periodMs > kUserTimerMaximum) periodMs = kUserTimerMaximum;
    const uint32_t now = PlatGetTickCount();
    int32_t i = FindTimer(w, id);
    if (i < 0 && !w) {
        // A thread timer gets an identifier of its own unless the one given names one.
        while (FindTimer(0, gNextThreadTimer) >= 0) --gNextThreadTimer;
        id = gNextThreadTimer--;
    }
    if (i >= 0) {
        // Setting it again replaces the period and starts it afresh.
        gTimers[i].period = periodMs;
        gTimers[i].due = now + periodMs;
    } else if (!gTimers.Push(TimerRec{w, id, periodMs, now + periodMs})) {
        return 0;
    }
    return id ? id : 1;
}

int32_t PlatKillTimer(KZWindow window, uintptr_t id) {
    uintptr_t w = HandleValue(window);
    if (w && !HeadlessFindWindow(w)) return 0;
    int32_t i = FindTimer(w, id);
    if (i < 0) return 0;
    gTimers.RemoveAt(i);
    return 1;
}

bool HeadlessTakeDueTimer(uintptr_t filter, bool remove, QueuedMessage* out) {
    const uint32_t now = PlatGetTickCount();
    int32_t best = -1;
    for (int32_t i = 0; i < gTimers.Count(); ++i) {
        const TimerRec& t = gTimers[i];
        if (UntilDue(t, now) > 0) continue;
        if (filter && !(t.window && HeadlessIsSelfOrChild(filter, t.window))) continue;
        if (best < 0 || UntilDue(t, now) < UntilDue(gTimers[best], now)) best = i;
    }
    if (best < 0) return false;
    TimerRec& t = gTimers[best];
    *out = QueuedMessage{t.window, KZ_WM_TIMER, t.id, 0, now, false};
    if (remove) {
        while (UntilDue(t, now) <= 0) t.due += t.period;
    }
    return true;
}

void HeadlessKillTimersOf(uintptr_t window) {
    for (int32_t i = gTimers.Count() - 1; i >= 0; --i)
        if (gTimers[i].window == window) gTimers.RemoveAt(i);
}

void HeadlessResetTimers() {
    gTimers.Release();
    gNextThreadTimer = 0x7FFF;
}

extern "C" {

KZ_API int32_t KZHTimerPeriod(KZWindow w, uintptr_t id) {
    uintptr_t window = HandleValue(w);
    if (!window) return 0;
    int32_t i = FindTimer(window, id);
    return i < 0 ? 0 : static_cast<int32_t>(gTimers[i].period);
}

// The host's own timers are the platform's, on a window of the host's: a thread timer would
// deliver its WM_TIMER to no procedure.
KZ_API int32_t KZHSetTimer(KZWindow w, uintptr_t id, uint32_t ms) {
    if (!HandleValue(w)) return 0;
    return PlatSetTimer(w, id, ms) ? 1 : 0;
}

KZ_API int32_t KZHKillTimer(KZWindow w, uintptr_t id) {
    if (!HandleValue(w)) return 0;
    return PlatKillTimer(w, id);
}

}  // extern "C"
