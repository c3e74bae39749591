// The seven process-wide slots (hover, capture, focus, paint window, modal window and two for
// the host) with the host's slot and state callbacks.
//
// Values are borrowed: storing or clearing a slot never retains or releases anything. The
// slots and callbacks are plain variables used from the windows' thread only; they live as
// long as the library is loaded and no start-up or shut-down resets them.
//
// Re-entrancy: KZUISetGValue notifies the losing element while the slot still holds it and the
// gaining element after the slot holds it. Any of those handlers, and the slot callback, may
// call KZUISetGValue again or release elements. However the calls nest, exactly the element
// that holds a slot carries its flag, and an element that gained a slot and lost it again was
// told each once; see SetFrame.
#include "input/slots.h"

#include "env/environment.h"
#include "platform/platform.h"
#include "runtime/handle_hold.h"
#include "runtime/word.h"

namespace {

KZWord gSlots[GV_COUNT];  // zero at load
SlotCallback gSlotCallback = nullptr;
StateCallback gStateCallback = nullptr;

inline bool ValidIndex(int32_t index) { return index >= 0 && index < GV_COUNT; }

// Every store into a slot counts here, so that a call can tell whether a handler it ran has
// changed the slot meanwhile.
uint32_t gStores[GV_COUNT];
// Whether the last store was a quiet clear: the slot was emptied by the destruction of the
// element it held, and nobody has taken any step of a change to null for it.
bool gEmptiedQuietly[GV_COUNT];

void Store(int32_t index, KZWord value, bool quiet = false) {
    gSlots[index] = value;
    gStores[index]++;
    gEmptiedQuietly[index] = quiet;
}

// One running KZUISetGValue, chained innermost first from gFrames (the frames live on the
// stack). losing: the element it is telling it lost the slot, while that notification runs.
// pending: the element it stored and has not yet begun to tell of its gain.
//
// A nested call on the same slot tells neither of those elements that it lost the slot: the
// first is being told already, the second never heard it gained it (and the outer call, seeing
// the slot changed, tells it nothing more). A call whose loser's handler changed the slot
// starts over from the holder that the handler left, which heard of its gain and is told it
// lost the slot in turn.
struct SetFrame {
    int32_t index;
    KZWord losing;
    KZWord pending;
    SetFrame* next;
};
SetFrame* gFrames = nullptr;

class FrameScope {
public:
    explicit FrameScope(SetFrame* frame) : frame_(frame) {
        frame_->next = gFrames;
        gFrames = frame_;
    }
    ~FrameScope() { gFrames = frame_->next; }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    SetFrame* frame_;
};

// Whether a running call on the slot is telling value it lost it, or has stored value without
// telling it of the gain yet.
bool InFlight(int32_t index, KZWord value) {
    for (const SetFrame* f = gFrames; f; f = f->next) {
        if (f->index == index && (f->losing == value || f->pending == value)) return true;
    }
    return false;
}

// The notification the element losing a slot receives; 0 for the slots that tell nobody.
// ORDER: indexed by slot number.
const int32_t kLostKind[GV_COUNT] = {
    EV_MOUSE_LEAVE,   // GV_HOVER
    EV_CAPTURE_LOST,  // GV_CAPTURE
    EV_FOCUS_LOST,    // GV_FOCUS
    0,                // GV_PAINT_WINDOW
    0,                // GV_MODAL_WINDOW
    0,                // GV_SLOT5
    0,                // GV_SLOT6
};

inline void Notify(Handle* element, int32_t kind) {
    KZInterface(element, FAM_ELEM, ELEM_NOTIFY, kind, 0);
}

// The gaining side of the capture and focus slots, for the element frame->pending that the
// frame stored as store number stored. Capture: the window capture through the element's
// environment, then the notification; without an environment nothing happens. Each message
// and the capture call may run handlers that move the slot on: an element that no longer
// holds it is told nothing.
void TellGain(SetFrame* frame, uint32_t stored) {
    const int32_t index = frame->index;
    Handle* element = AsHandle(frame->pending);
    if (index == GV_CAPTURE) {
        Handle* env = AsHandle(KZInterface(element, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        if (!env || gStores[index] != stored) return;
        KZWindow window = GetEnvWindow(env);  // class-checked: null for anything but an environment
        if (window) PlatSetCapture(window);
        if (gStores[index] != stored) return;
    }
    frame->pending = 0;  // from here on it has heard of the gain
    Notify(element, index == GV_CAPTURE ? EV_CAPTURE_GAINED : EV_FOCUS_GAINED);
}

}  // namespace

extern "C" {

KZ_API KZWord KZ_CALL KZUIGetGValue(int32_t index) { return ValidIndex(index) ? gSlots[index] : 0; }

KZ_API void KZ_CALL KZUISetGValue(int32_t index, KZWord value) {
    if (!ValidIndex(index)) return;
    // Only the capture and focus values are sent messages below; the other slots may hold
    // windows or anything of the host's, which must never be treated as handles. A gaining
    // element is kept alive across the loser's handlers, the slot callback and its own
    // notification handlers, any of which may release it.
    const bool messaged = index == GV_CAPTURE || index == GV_FOCUS;
    HandleHold hold(messaged ? AsHandle(value) : nullptr);
    SetFrame frame = {index, 0, 0, nullptr};
    FrameScope scope(&frame);

    for (;;) {
        const KZWord old = gSlots[index];
        if (value == old) return;
        // The loser is told while the slot still answers it.
        if (!old || !kLostKind[index] || InFlight(index, old)) break;
        const uint32_t before = gStores[index];
        frame.losing = old;
        Notify(AsHandle(old), kLostKind[index]);
        frame.losing = 0;
        if (gStores[index] == before) break;
        // Emptied by its holder's destruction, the slot has nobody left to tell, and this call
        // still owes its own steps: a capture the window system holds is released below.
        if (gEmptiedQuietly[index]) break;
    }

    Store(index, value);

    if (!value) {
        // Released whether or not the library set the capture.
        if (index == GV_CAPTURE) PlatReleaseCapture();
        return;
    }

    const uint32_t stored = gStores[index];
    if (messaged) frame.pending = value;
    if (gSlotCallback) gSlotCallback(index, value, GV_MODE_STORED);
    if (messaged && gStores[index] == stored) TellGain(&frame, stored);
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
    if (ValidIndex(index)) Store(index, 0, true);
}

KZWord CallStateCallback(Handle* element, KZWord a, KZWord b) {
    return gStateCallback ? gStateCallback(element, a, b, 0) : 0;
}
