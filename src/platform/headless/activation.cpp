// Window activation, as far as window procedures see it: WM_ACTIVATE and WM_ACTIVATEAPP.
// Showing a top-level window at creation activates it; destroying the active window hands
// activation to its owner, or else to the newest other visible top-level window, or, with
// none left, deactivates the application. The order of the messages is the platform's:
// the window losing activation hears of it before the window gaining it.
#include "platform/headless/window_system.h"

namespace {

constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;
constexpr uint32_t kWsExNoActivate = 0x08000000;

uintptr_t gActive = 0;

bool CanActivate(const WindowRec* w) {
    return w && !w->destroying && !(w->style & kWsChild) && (w->style & KZ_WS_VISIBLE) &&
           !(w->exStyle & kWsExNoActivate);
}

// WM_ACTIVATEAPP to every top-level window of the thread, newest first. The handles are
// gathered first: the procedures may create or destroy windows.
void TellApplication(bool active) {
    PlainArray<uintptr_t> tops;
    for (int32_t i = HeadlessWindowCount() - 1; i >= 0; --i) {
        const WindowRec* w = HeadlessWindowAt(i);
        if (!(w->style & kWsChild) && !tops.Push(w->id)) break;
    }
    for (int32_t i = 0; i < tops.Count(); ++i)
        HeadlessSend(tops[i], KZ_WM_ACTIVATEAPP, active ? 1 : 0, 0);
    tops.Release();
}

}  // namespace

void HeadlessActivateShown(uintptr_t window) {
    if (!CanActivate(HeadlessFindWindow(window)) || gActive == window) return;
    uintptr_t previous = gActive;
    gActive = window;
    if (previous && HeadlessFindWindow(previous)) {
        HeadlessSend(previous, KZ_WM_ACTIVATE, kWaInactive, static_cast<intptr_t>(window));
    } else {
        previous = 0;
        TellApplication(true);
    }
    if (gActive == window)
        HeadlessSend(window, KZ_WM_ACTIVATE, kWaActive, static_cast<intptr_t>(previous));
}

void HeadlessDeactivateDying(uintptr_t window) {
    if (gActive != window) return;
    const WindowRec* dying = HeadlessFindWindow(window);
    uintptr_t next = 0;
    if (dying && CanActivate(HeadlessFindWindow(dying->parent))) next = dying->parent;
    for (int32_t i = HeadlessWindowCount() - 1; i >= 0 && !next; --i) {
        const WindowRec* w = HeadlessWindowAt(i);
        if (w->id != window && CanActivate(w)) next = w->id;
    }
    gActive = next;
    HeadlessSend(window, KZ_WM_ACTIVATE, kWaInactive, static_cast<intptr_t>(next));
    if (next) {
        if (gActive == next)
            HeadlessSend(next, KZ_WM_ACTIVATE, kWaActive, static_cast<intptr_t>(window));
    } else {
        TellApplication(false);
    }
}

void HeadlessForgetActive(uintptr_t window) {
    if (gActive == window) gActive = 0;
}

void HeadlessResetActivation() { gActive = 0; }
