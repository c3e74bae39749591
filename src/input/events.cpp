// Window messages to element behaviour: KZUIEventKind turns a message into an event (or
// nothing), KZDispatchEvent delivers it, KZEndUseEvent frees it and runs the idle pass.
// LibraryWindowProc makes the three calls for the library's own windows.
//
// Re-entrancy: element handlers run inside a dispatch and may change the slots, release
// elements and environments, or open and close pop-ups. The dispatch reads the slots afresh
// at every step, and holds a reference on every element it notifies and on the event's
// environment while it runs, so nothing it still touches can be freed under it.
#include "input/events.h"

#include <stddef.h>

#include "elements/element.h"
#include "env/environment.h"
#include "env/popup.h"
#include "env/ui_manager.h"
#include "input/paint.h"
#include "platform/platform.h"
#include "runtime/word.h"

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(UiMessage) == 28, "seven 32-bit fields");
static_assert(offsetof(UiMessage, cursorX) == 16, "the cursor after the four message words");
static_assert(sizeof(UiEvent) == 20, "five 32-bit fields");
static_assert(offsetof(UiEvent, environment) == 8, "the environment after type and detail");
#endif

namespace {

// ORDER: indexed by message number - KZ_WM_MOUSEFIRST; the last four messages (right double
// click and the middle button) make events of kind 0.
const int32_t kMouseKinds[KZ_WM_MOUSELAST - KZ_WM_MOUSEFIRST + 1] = {
    EV_MOUSE_MOVE,      // WM_MOUSEMOVE
    EV_LBUTTON_DOWN,    // WM_LBUTTONDOWN
    EV_LBUTTON_UP,      // WM_LBUTTONUP
    EV_LBUTTON_DBLCLK,  // WM_LBUTTONDBLCLK
    EV_RBUTTON_DOWN,    // WM_RBUTTONDOWN
    EV_RBUTTON_UP,      // WM_RBUTTONUP
    0,                  // WM_RBUTTONDBLCLK
    0,                  // WM_MBUTTONDOWN
    0,                  // WM_MBUTTONUP
    0,                  // WM_MBUTTONDBLCLK
};

// The slots a deactivation visits, in order.
const int32_t kDeactivationSlots[] = {GV_HOVER, GV_CAPTURE, GV_FOCUS};

inline Handle* SlotElement(int32_t index) { return AsHandle(KZUIGetGValue(index)); }

inline KZWord Notify(Handle* element, int32_t kind, KZWord b) {
    return KZInterface(element, FAM_ELEM, ELEM_NOTIFY, kind, b);
}

UiEvent* NewEvent(int32_t type) {
    auto* event = static_cast<UiEvent*>(PlatHeapAlloc(sizeof(UiEvent)));
    if (event) event->type = type;
    return event;
}

// A mouse message is refused when the capture is held outside the library, when pop-ups are
// open and the message is not for one of their windows, or when a modal window other than
// the message's is set (or the modal slot is held outside the library). Tested in this order.
bool MouseRefused(KZWindow window) {
    if (!KZUIIsGValueFree(GV_CAPTURE)) return true;
    if (KZGetNextPopEnv(nullptr) && !IsPopupWindow(window)) return true;
    if (!KZUIIsGValueFree(GV_MODAL_WINDOW)) return true;
    const KZWord modal = KZUIGetGValue(GV_MODAL_WINDOW);
    return modal && modal != AsWord(window);
}

// Answers 1 with a mouse event, or 0 with none (the hover slot then cleared).
int32_t TranslateMouse(const UiMessage* msg, UiEvent** out) {
    UiEvent* event = NewEvent(UIEV_MOUSE);
    if (!event) return UIEV_RESULT_NONE;
    event->detail = kMouseKinds[msg->message - KZ_WM_MOUSEFIRST];
    // Each half of lParam is a signed 16-bit client coordinate.
    const uint32_t packed = static_cast<uint32_t>(msg->lParam);
    event->x = static_cast<int16_t>(packed & 0xFFFFu);
    event->y = static_cast<int16_t>(packed >> 16);
    event->environment = nullptr;

    if (Handle* captured = SlotElement(GV_CAPTURE)) {
        // Whatever window the message came from. When the captured element shows in another
        // window, the point stays in the client coordinates of the message's window.
        event->environment = AsHandle(KZInterface(captured, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        *out = event;
        return UIEV_RESULT_EVENT;
    }
    if (!MouseRefused(msg->window)) {
        event->environment = FindEnvAt(msg->window, KZPoint{event->x, event->y});
        if (event->environment) {
            *out = event;
            return UIEV_RESULT_EVENT;
        }
    }
    KZUISetGValue(GV_HOVER, 0);
    PlatHeapFree(event);
    return UIEV_RESULT_NONE;
}

// Keeps the hover slot up to date for a target about to receive a mouse event at p (window
// coordinates): the hover element is the target only while p hits it.
void UpdateHover(Handle* target, KZPoint* p) {
    const bool hovered = target == SlotElement(GV_HOVER);
    const bool hit = KZInterface(target, FAM_ELEM, ELEM_HIT_TEST, 0, AsWord(p)) != 0;
    if (hovered) {
        if (!hit) KZUISetGValue(GV_HOVER, 0);
        return;
    }
    if (!hit) return;
    KZUISetGValue(GV_HOVER, AsWord(target));
    Notify(target, EV_MOUSE_ENTER, AsWord(p));
}

KZWord RouteMouse(const UiEvent* event) {
    const int32_t kind = Narrow(event->detail);
    Handle* env = event->environment;
    KZPoint p{event->x, event->y};
    HandleHold envHold(env);

    Handle* target = SlotElement(GV_CAPTURE);
    if (!target) target = FindElementAt(env, &p);
    // A hit test may release the very element it accepts: the search then answers a handle
    // that no longer holds an object, and nothing may be sent to it.
    if (target && KZRetainCount(target) <= 0) target = nullptr;
    if (!target) {
        KZUISetGValue(GV_HOVER, 0);
        return 0;
    }
    HandleHold targetHold(target);
    UpdateHover(target, &p);

    KZPoint abs{0, 0};
    KZInterface(target, FAM_ELEM, ELEM_GET_ABS_POS, 0, AsWord(&abs));
    p.x = Sub32(p.x, abs.x);
    p.y = Sub32(p.y, abs.y);
    return Notify(target, kind, AsWord(&p));
}

// Tells each slot element once, in slot order, then the newest pop-up's owner. Every element
// told is held to the end, so that one released by its handler can neither be freed nor have
// its handle reused by an element that a later slot then holds.
KZWord Deactivate(const UiEvent* event) {
    const KZWord activated = event->detail;
    constexpr int32_t kSlots = sizeof kDeactivationSlots / sizeof kDeactivationSlots[0];
    Handle* told[kSlots] = {};
    bool held[kSlots] = {};
    int32_t toldCount = 0;
    for (int32_t slot : kDeactivationSlots) {
        Handle* element = SlotElement(slot);
        if (!element) continue;
        bool already = false;
        for (int32_t i = 0; i < toldCount; ++i) already = already || told[i] == element;
        if (already) continue;
        held[toldCount] = KZRetainCount(element) > 0;
        if (held[toldCount]) KZRetain(element);
        told[toldCount++] = element;
        Notify(element, EV_ACTIVATE, activated);
    }

    KZWord result = 0;
    if (Handle* popEnv = KZGetNextPopEnv(nullptr)) {
        Handle* owner = AsHandle(KZInterface(popEnv, FAM_POPENV, POPENV_GET_OWNER, 0, 0));
        if (owner) {
            HandleHold ownerHold(owner);
            result = Notify(owner, EV_ACTIVATE, activated);
        }
    }
    for (int32_t i = 0; i < toldCount; ++i) {
        if (held[i]) KZRelease(told[i]);
    }
    return result;
}

}  // namespace

intptr_t KZ_WINAPI LibraryWindowProc(KZWindow window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
    UiMessage msg{window, message, wParam, lParam, 0, 0, 0};
    KZPoint cursor{0, 0};
    if (PlatGetCursorPos(&cursor)) {
        msg.cursorX = cursor.x;
        msg.cursorY = cursor.y;
    }
    msg.time = PlatGetTickCount();
    UiEvent* event = nullptr;
    KZUIEventKind(&msg, &event);
    KZDispatchEvent(&event);
    KZEndUseEvent(&event);
    if (message == KZ_WM_PAINT) return 0;
    // A pop-up window must never die under a live pop-up, whose chain entry would refuse its
    // owner's input from then on. A pop-up's release takes it out of the chain before it
    // destroys the window, so a pop-up window that dies while still in the chain is dying at
    // somebody else's hands (WM_CLOSE, passed on below, destroys it too): its pop-up closes.
    if (message == KZ_WM_DESTROY) ClosePopupsOfDyingWindow(window);
    return PlatDefWindowProc(window, message, wParam, lParam);
}

uint16_t RegisterLibraryWindowClass(const KZWChar* className) {
    PlatWndClass cls{};
    cls.style = KZ_CS_HREDRAW | KZ_CS_VREDRAW;
    cls.proc = LibraryWindowProc;
    cls.instance = PlatModuleInstance();
    cls.cursor = PlatLoadArrowCursor();
    cls.className = className;
    return PlatRegisterClass(&cls);
}

extern "C" {

KZ_API int32_t KZ_CALL KZUIEventKind(const UiMessage* msg, UiEvent** out) {
    if (!out) return UIEV_RESULT_NONE;
    *out = nullptr;
    if (!msg) return UIEV_RESULT_NONE;

    const uint32_t message = msg->message;
    if (message >= KZ_WM_MOUSEFIRST && message <= KZ_WM_MOUSELAST) return TranslateMouse(msg, out);

    UiEvent* event = nullptr;
    int32_t result = UIEV_RESULT_NONE;
    switch (message) {
        case KZ_WM_PAINT:
            if (CountEnvs(msg->window) <= 0) return UIEV_RESULT_NONE;
            event = NewEvent(UIEV_PAINT);
            if (event) event->detail = AsWord(msg->window);
            result = UIEV_RESULT_PAINT;
            break;
        case KZ_WM_ACTIVATE:
            if (msg->wParam != 0) return UIEV_RESULT_NONE;  // being activated
            event = NewEvent(UIEV_DEACTIVATE);
            if (event) event->detail = msg->lParam;
            result = UIEV_RESULT_EVENT;
            break;
        case KZ_WM_ACTIVATEAPP:
            if (msg->wParam != 0) return UIEV_RESULT_NONE;
            event = NewEvent(UIEV_DEACTIVATE);
            if (event) event->detail = 0;
            result = UIEV_RESULT_EVENT;
            break;
        default:
            return UIEV_RESULT_NONE;
    }
    if (!event) return UIEV_RESULT_NONE;
    *out = event;
    return result;
}

KZ_API KZWord KZ_CALL KZDispatchEvent(UiEvent** event) {
    if (!event || !*event) return 0;
    switch ((*event)->type) {
        case UIEV_MOUSE:
            return RouteMouse(*event);
        case UIEV_PAINT:
            DispatchPaint(event);
            return 0;
        case UIEV_FOCUS:
            return KZUIGetGValue(GV_FOCUS);
        case UIEV_DEACTIVATE:
            return Deactivate(*event);
        default:
            return 0;
    }
}

KZ_API void KZ_CALL KZEndUseEvent(UiEvent** event) {
    if (!event || !*event) return;
    PlatHeapFree(*event);
    *event = nullptr;
    RunIdlePass();
}

}  // extern "C"
