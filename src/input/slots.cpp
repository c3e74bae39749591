// The seven process-wide slots (hover, capture, focus, paint window, modal window and two for
// the host) with the host's slot and state callbacks.
//
// Values are borrowed: storing or clearing a slot never retains or releases anything. The
// slots and callbacks are plain variables used from the windows' thread only; they live as
// long as the library is loaded and no start-up or shut-down resets them.
//
// Re-entrancy: KZUISetGValue notifies the losing element while the slot still holds it and the
// gaining element after the slot holds it. Any of those handlers, and the slot callback, may
// call KZUISetGValue again or release elements.
#include "input/slots.h"

#include "env/environment.h"
#include "platform/platform.h"
#include "runtime/handle_hold.h"

namespace {

KZWord gSlots[GV_COUNT];  // zero at load
SlotCallback gSlotCallback = nullptr;
StateCallback gStateCallback = nullptr;

inline bool ValidIndex(int32_t index) { return index >= 0 && index < GV_COUNT; }

// The notification the element losing a slot receives; 0 for the slots that tell nobody.
// ORDER: indexed by slot number.
const int32_t kLostKind[GV_COUNT] = {
    EV_MOUSE_LEAVE,   // GV_HOVER
    EV_CAPTURE_LOST,  // GV_CAPTURE
    EV_FOCUS_LOST,    // GV_FOCUS
    0, 0, 0, 0,       // GV_PAINT_WINDOW, GV_MODAL_WINDOW, GV_SLOT5, GV_SLOT6
};

inline void Notify(Handle* element, int32_t kind) {
    KZInterface(element, FAM_ELEM, ELEM_NOTIFY, kind, 0);
}


// Steps 7 and 8 for the capture slot: the window capture through the element's environment,
// then the gain notification. Without an environment nothing happens.
void GainCapture(Handle* element) {
    Handle* env = reinterpret_cast<Handle*>(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
    if (!env) return;
    KZWindow window = GetEnvWindow(env);  // class-checked: null for anything but an environment
    if (window) PlatSetCapture(window);
    Notify(element, EV_CAPTURE_GAINED);
}

}  // namespace

extern "C" {

KZ_API KZWord KZ_CALL KZUIGetGValue(int32_t index) {
    return ValidIndex(index) ? gSlots[index] : 0;
}

KZ_API void KZ_CALL KZUISetGValue(int32_t index, KZWord value) {
    if (!ValidIndex(index)) return;
    const KZWord old = gSlots[index];
    if (value == old) return;

    // Only the capture and focus values are sent messages below; the other slots may hold
    // windows or anything of the host's, which must never be treated as handles.
    Handle* element = reinterpret_cast<Handle*>(value);
    const bool messaged = value && (index == GV_CAPTURE || index == GV_FOCUS);
    // Keeps a gaining element alive across the loser's handlers, the slot callback and its
    // own notification handlers, any of which may release it.
    HandleHold hold(messaged ? element : nullptr);

    // The loser is told while the slot still answers it.
    if (old && kLostKind[index]) Notify(reinterpret_cast<Handle*>(old), kLostKind[index]);

    gSlots[index] = value;

    if (!value) {
        // Released whether or not the library set the capture.
        if (index == GV_CAPTURE) PlatReleaseCapture();
        return;
    }

    if (gSlotCallback) gSlotCallback(index, value, GV_MODE_STORED);

    if (index == GV_CAPTURE) GainCapture(element);
    else if (index == GV_FOCUS) Notify(element, EV_FOCUS_GAINED);
}

KZ_API int32_t KZ_CALL KZUIIsGValueFree(int32_t index) {
    if (!ValidIndex(index) || !gSlotCallback) return 1;
    return gSlotCallback(index, 0, GV_MODE_QUERY) == 0 ? 1 : 0;
}

KZ_API SlotCallback KZ_CALL KZUISetCallBack(SlotCallback cb) {
    gSlotCallback = cb;
    return cb;
}

KZ_API StateCallback KZ_CALL KZUISetStateCallBack(StateCallback cb) {
    gStateCallback = cb;
    return cb;
}

}  // extern "C"

void ClearGValueQuiet(int32_t index) {
    if (ValidIndex(index)) gSlots[index] = 0;
}

KZWord CallStateCallback(Handle* element, KZWord a, KZWord b) {
    return gStateCallback ? gStateCallback(element, a, b, 0) : 0;
}
