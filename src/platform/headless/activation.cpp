// Window activation and the keyboard focus, as far as window procedures see them:
// WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS and WM_SETFOCUS.
//
// Showing a top-level window at creation activates it; so do a press on it (KZHMouse), a
// KZHActivate and a KZHSetFocus on a window inside it. Destroying the active window hands
// activation to its owner, or else to the newest other visible top-level window, or, with
// none left, deactivates the application. The order of the messages is the platform's: the
// window losing activation hears of it before the window gaining it, and the newly active
// window then gets the focus unless the focus is inside it already. The focus is always the
// active window or one of its child windows, or nobody.
#include "kzui/headless.h"
#include "platform/headless/window_system.h"

namespace {

uintptr_t gActive = 0;
uintptr_t gFocus = 0;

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

// The active window gets the focus when the focus is not inside it already.
void FocusActive() {
    if (gActive && !HeadlessIsSelfOrChild(gActive, gFocus)) HeadlessSetFocus(gActive);
}

bool Alive(uintptr_t id) {
    const WindowRec* w = HeadlessFindWindow(id);
    return w && !w->destroying;
}

}  // namespace

bool HeadlessCanActivate(const WindowRec* w) {
    return w && !w->destroying && !(w->style & kWsChild) && (w->style & KZ_WS_VISIBLE) &&
           !(w->exStyle & kWsExNoActivate);
}

uintptr_t HeadlessActiveWindow() { return gActive; }

uintptr_t HeadlessFocusWindow() { return gFocus; }

void HeadlessSetFocus(uintptr_t window) {
    if (window == gFocus) return;
    uintptr_t previous = gFocus;
    gFocus = window;
    if (previous && HeadlessFindWindow(previous))
        HeadlessSend(previous, KZ_WM_KILLFOCUS, window, 0);
    // The loser's procedure may have moved the focus on again.
    if (window && gFocus == window) HeadlessSend(window, KZ_WM_SETFOCUS, previous, 0);
}

void HeadlessActivate(uintptr_t window, uint32_t how, bool moveFocus) {
    if (window == gActive) {
        if (moveFocus) FocusActive();
        return;
    }
    uintptr_t previous = gActive;
    gActive = window;
    if (previous && HeadlessFindWindow(previous)) {
        HeadlessSend(previous, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, static_cast<intptr_t>(window));
    } else {
        previous = 0;
    }
    if (!window) {
        // Another application takes over: the focus goes with the activation.
        if (previous) TellApplication(false);
        if (!gActive) HeadlessSetFocus(0);
        return;
    }
    if (!previous) TellApplication(true);
    if (gActive != window) return;  // a procedure activated another window meanwhile
    HeadlessSend(window, KZ_WM_ACTIVATE, how, static_cast<intptr_t>(previous));
    if (moveFocus && gActive == window) FocusActive();
}

void HeadlessActivateShown(uintptr_t window) {
    if (!HeadlessCanActivate(HeadlessFindWindow(window)) || gActive == window) return;
    HeadlessActivate(window, KZ_WA_ACTIVE);
}

void HeadlessDeactivateDying(uintptr_t window) {
    const WindowRec* dying = HeadlessFindWindow(window);
    if (!dying) return;
    // Hiding the window first takes the focus from it and from its child windows: to the
    // parent of a child window, to nobody for a top-level one.
    if (gFocus && HeadlessIsSelfOrChild(window, gFocus)) {
        uintptr_t parent = (dying->style & kWsChild) ? dying->parent : 0;
        HeadlessSetFocus(Alive(parent) ? parent : 0);
        dying = HeadlessFindWindow(window);
        if (!dying) return;
    }
    if (gActive != window) return;
    uintptr_t next = 0;
    if (HeadlessCanActivate(HeadlessFindWindow(dying->parent))) next = dying->parent;
    for (int32_t i = HeadlessWindowCount() - 1; i >= 0 && !next; --i) {
        const WindowRec* w = HeadlessWindowAt(i);
        if (w->id != window && HeadlessCanActivate(w)) next = w->id;
    }
    gActive = next;
    HeadlessSend(window, KZ_WM_ACTIVATE, KZ_WA_INACTIVE, static_cast<intptr_t>(next));
    if (next) {
        if (gActive == next) {
            HeadlessSend(next, KZ_WM_ACTIVATE, KZ_WA_ACTIVE, static_cast<intptr_t>(window));
            if (gActive == next) FocusActive();
        }
    } else {
        TellApplication(false);
    }
}

void HeadlessForgetActive(uintptr_t window) {
    if (gActive == window) gActive = 0;
    if (gFocus == window) gFocus = 0;
}

void HeadlessResetActivation() {
    gActive = 0;
    gFocus = 0;
}

extern "C" {

KZ_API KZWindow KZHGetActiveWindow(void) { return WindowHandle(gActive); }

KZ_API KZWindow KZHGetFocus(void) { return WindowHandle(gFocus); }

KZ_API int32_t KZHActivate(KZWindow w) {
    uintptr_t id = HandleValue(w);
    if (!id) {
        HeadlessActivate(0, KZ_WA_INACTIVE);
        return 1;
    }
    const WindowRec* top = HeadlessFindWindow(HeadlessTopLevelOf(id));
    if (!top || top->destroying || !(top->style & KZ_WS_VISIBLE)) return 0;
    HeadlessActivate(top->id, KZ_WA_ACTIVE);
    return 1;
}

KZ_API KZWindow KZHSetFocus(KZWindow w) {
    uintptr_t id = HandleValue(w);
    uintptr_t previous = gFocus;
    if (!id) {
        HeadlessSetFocus(0);
        return WindowHandle(previous);
    }
    if (!Alive(id)) return nullptr;
    if (id == gFocus) return WindowHandle(previous);
    uintptr_t top = HeadlessTopLevelOf(id);
    const WindowRec* topRec = HeadlessFindWindow(top);
    if (!topRec || topRec->destroying || !(topRec->style & KZ_WS_VISIBLE)) return nullptr;
    if (top != gActive) {
        // Activation without a focus move of its own: the focus goes straight to the window
        // asked for, unless a procedure moved it meanwhile.
        uintptr_t keep = gFocus;
        HeadlessActivate(top, KZ_WA_ACTIVE, false);
        if (gActive != top || !Alive(id)) return nullptr;
        if (gFocus != keep) return WindowHandle(previous);
    }
    HeadlessSetFocus(id);
    return WindowHandle(previous);
}

}  // extern "C"
