// The element class: the base of every element of a layout. Its data, class callbacks, the
// FAM_ELEM protocol except geometry (geometry.cpp) and attribute reading (attributes.cpp),
// the two tri-state switches and their propagation down the tree, the environment hand-down,
// names and tick subscription.
//
// Re-entrancy: every hook (ELEM_STATE_CHANGED, ELEM_CALL, the notifications sent while slots
// are released, the environment's marks, the children's answers) is a synchronous call that
// may send further messages, change slots or release elements, this one included. A step that
// still has to touch the element after such a call holds a reference across it (ElementHold)
// and reads the data block again afterwards.
#include "elements/element.h"

#include <string.h>

#include "elements/catalog.h"
#include "env/popup.h"
#include "env/ui_manager.h"
#include "input/slots.h"

namespace {

// Flag bits a copy does not inherit: it is not subscribed and holds no slot.
constexpr uint32_t kNotCopiedFlags = EF_TIMER | EF_CAPTURED | EF_FOCUSED | EF_HOVER | EF_PRESSED;

// The element-valued slots an element gives up when it stops being on (through KZUISetGValue,
// with notifications) and when it is destroyed (quietly). ORDER: capture, hover, focus, slot 6.
const int32_t kElementSlots[] = {GV_CAPTURE, GV_HOVER, GV_FOCUS, GV_SLOT6};

// The notification kinds that move a flag bit.
struct KindFlag {
    int32_t kind;
    uint32_t bit;
    bool set;
};
const KindFlag kKindFlags[] = {
    {EV_LBUTTON_DOWN, EF_PRESSED, true},    {EV_LBUTTON_UP, EF_PRESSED, false},
    {EV_MOUSE_ENTER, EF_HOVER, true},       {EV_MOUSE_LEAVE, EF_HOVER, false},
    {EV_CAPTURE_LOST, EF_CAPTURED, false},  {EV_FOCUS_LOST, EF_FOCUSED, false},
    {EV_CAPTURE_GAINED, EF_CAPTURED, true}, {EV_FOCUS_GAINED, EF_FOCUSED, true},
};

inline void SetFlag(ElementData* d, uint32_t bit, bool on) {
    d->flags = on ? (d->flags | bit) : (d->flags & ~bit);
}

inline void SendStateChanged(Handle* element) {
    KZInterface(element, FAM_ELEM, ELEM_STATE_CHANGED, 0, 0);
}

// ---- the switches -----------------------------------------------------------------------

// One of the two tri-state switches: its field, its flag bit and the selectors that read and
// write it on a child.
struct Switch {
    int32_t ElementData::*field;
    uint32_t flag;
    uint32_t getSelector;
    uint32_t setSelector;
    void (*passDown)(Handle* child, int32_t v);
};

// The value a child is switched to when its container takes v while the child is at cur;
// false when nothing is sent (the child switched off by itself, already fitting, or v not
// one of the three states).
bool ChildValue(int32_t v, int32_t cur, int32_t* w) {
    if ((v == TRI_OFF || v == TRI_SUPPRESSED) && cur == TRI_ON) {
        *w = TRI_SUPPRESSED;
        return true;
    }
    if (v == TRI_ON && cur == TRI_SUPPRESSED) {
        *w = TRI_ON;
        return true;
    }
    return false;
}

void PassVisibilityDown(Handle* child, int32_t v) {
    const int32_t cur = Narrow(KZInterface(child, FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0));
    int32_t w;
    if (ChildValue(v, cur, &w)) KZInterface(child, FAM_ELEM, ELEM_SET_VISIBILITY, w, 0);
}

// Besides the message, the child's EF_ENABLED follows w directly, even when its class answers
// ELEM_SET_ENABLE itself, and the child hears ELEM_STATE_CHANGED once more. Only a child with
// an element block has its flag word written.
void PassEnableDown(Handle* child, int32_t v) {
    const int32_t cur = Narrow(KZInterface(child, FAM_ELEM, ELEM_GET_ENABLE, 0, 0));
    int32_t w;
    if (!ChildValue(v, cur, &w)) return;
    ElementHold hold(child);  // its handlers may detach and release it
    KZInterface(child, FAM_ELEM, ELEM_SET_ENABLE, w, 0);
    if (ElementData* cd = ElementDataOf(child)) SetFlag(cd, EF_ENABLED, w == TRI_ON);
    SendStateChanged(child);
}

const Switch kVisibility = {&ElementData::visibility, EF_VISIBLE, ELEM_GET_VISIBILITY,
                            ELEM_SET_VISIBILITY, PassVisibilityDown};
const Switch kEnable = {&ElementData::enable, EF_ENABLED, ELEM_GET_ENABLE, ELEM_SET_ENABLE,
                        PassEnableDown};

// Empties every element slot that holds the element, through KZUISetGValue, so that it hears
// its lost notifications and the window capture is released.
void ReleaseSlots(Handle* self) {
    for (int32_t slot : kElementSlots) {
        if (KZUIGetGValue(slot) == AsWord(self)) KZUISetGValue(slot, 0);
    }
}

// The capture and the hover belong to the window an element is shown in. An element that
// leaves its environment while it holds one of them must give it up, or a closed pop-up's
// element that the host still holds would keep the window's mouse for good. But an element
// that leaves because its tree is being destroyed is destroyed next, and its slots are then
// emptied quietly, as every destruction empties them. So the element is only noted here when
// it leaves; once the step that took the tree away is over (ReleaseSlotsLeftBehind), a holder
// that is still alive and still without an environment is told, through the slots.
// ORDER: capture, hover, as kElementSlots.
const int32_t kWindowSlots[] = {GV_CAPTURE, GV_HOVER};
Handle* gLeftWindow[2];  // borrowed; forgotten when the element is destroyed

void NoteLeavingWindow(Handle* self) {
    for (int32_t i = 0; i < 2; ++i) {
        if (KZUIGetGValue(kWindowSlots[i]) == AsWord(self)) gLeftWindow[i] = self;
    }
}

// ApplyVisibility / ApplyEnable. The slots go while the switch still has its old value.
KZWord ApplySwitch(Handle* self, const Switch& s, int32_t v) {
    ElementData* d = OwnElementData(self);
    if (d->*s.field == v) return 1;
    ElementHold hold(self);
    if (d->*s.field == TRI_ON) {
        ReleaseSlots(self);
        d = OwnElementData(self);
    }
    d->*s.field = v;
    ForEachChild(self, [&s, v](Handle* child) { s.passDown(child, v); });
    d = OwnElementData(self);
    SetFlag(d, s.flag, v == TRI_ON);
    SendStateChanged(self);
    return 1;
}

inline KZWord ApplyVisibility(Handle* self, int32_t v) { return ApplySwitch(self, kVisibility, v); }
inline KZWord ApplyEnable(Handle* self, int32_t v) { return ApplySwitch(self, kEnable, v); }

KZWord SetSwitch(Handle* self, ElementData* d, const Switch& s, KZWord a) {
    const int32_t v = Narrow(a);
    if (d->*s.field == v) return 0;
    return ApplySwitch(self, s, v);
}

// ---- notifications and the callback ----------------------------------------------------

KZWord Call(Handle* self, ElementData* d, KZWord a, KZWord b) {
    // Nothing is touched after the callback: it may release the element.
    return d->callback ? d->callback(self, a, b, d->userData) : 0;
}

KZWord Notify(Handle* self, ElementData* d, KZWord a, KZWord b) {
    const int32_t kind = Narrow(a);
    ElementHold hold(self);  // ELEM_STATE_CHANGED may release it before ELEM_CALL is sent
    for (const KindFlag& f : kKindFlags) {
        if (f.kind != kind) continue;
        SetFlag(d, f.bit, f.set);
        SendStateChanged(self);
        break;
    }
    if (kind < static_cast<int32_t>(EV_FORWARD_BASE)) {
        // 32-bit wrap-around: kind -1 reaches the callback as 0x3FFFFFFF.
        const int32_t forwarded =
            static_cast<int32_t>(static_cast<uint32_t>(kind) + EV_FORWARD_BASE);
        KZInterface(self, FAM_ELEM, ELEM_CALL, forwarded, b);
    }
    return 0;
}

// ---- environment and containers --------------------------------------------------------

KZWord SetEnv(Handle* self, ElementData* d, KZWord b) {
    Handle** word = reinterpret_cast<Handle**>(b);
    if (!word) return 0;
    Handle* const n = *word;
    if (n == d->env) return 0;
    ElementHold hold(self);
    if (d->env) NoteLeavingWindow(self);
    if (d->env) KZInterface(d->env, FAM_BASE, ENV_MARK_REBUILD, 0, 0);
    if (n) {
        KZInterface(n, FAM_BASE, ENV_MARK_REBUILD, 0, 0);
        KZInterface(n, FAM_BASE, ENV_MARK_REDRAW, 0, 0);
    }
    d = OwnElementData(self);
    Handle* const previous = d->env;
    d->env = n;
    *word = previous;
    ForEachChild(self, [n](Handle* child) {
        // Refilled for every child: each call writes that child's previous environment here.
        Handle* childWord = n;
        KZInterface(child, FAM_ELEM, ELEM_SET_ENV, 0, AsWord(&childWord));
    });
    return 1;
}

// Leaves the old container, enters the new one. The hold keeps the element alive between
// the two: the old container gives up its reference on removal. A move that the new
// container would refuse for the trees' shape (a cycle, a tree deeper than CATA_MAX_DEPTH)
// answers 0 before anything changes: the element stays where it was.
KZWord AttachTo(Handle* self, KZWord container, KZWord position) {
    if (JoinBreaksTree(AsHandle(container), self)) return 0;
    ElementHold hold(self);
    Handle* parent = OwnElementData(self)->parent;
    if (parent) KZInterface(parent, FAM_CATA, CATA_REMOVE, 0, AsWord(self));
    if (container) KZInterface(AsHandle(container), FAM_CATA, CATA_INSERT, AsWord(self), position);
    ReleaseSlotsLeftBehind();  // a move between two places of one window keeps them
    return 1;
}

// ELEM_ATTACH_TO with the element's count brought back to what it was: between two containers
// nothing changes; into one from none the caller's reference becomes the container's; out of
// one into none the container's reference becomes the caller's.
// A live handle always counts at least 1 (a dying one is pinned at 1 while it is finished), so
// the balancing below never takes the count to 0 and never starts a second destruction.
KZWord MoveTo(Handle* self, KZWord container, KZWord position) {
    if (JoinBreaksTree(AsHandle(container), self)) return 0;
    const int32_t before = KZRetainCount(self);
    KZRetain(self);
    AttachTo(self, container, position);
    for (int i = 0; i < 2; ++i) {
        const int32_t now = KZRetainCount(self);
        if (now > before) KZRelease(self);
        else if (now < before) KZRetain(self);
        else break;
    }
    return 1;
}

// ---- names ----------------------------------------------------------------------------

// Bounded scan: never reads past max bytes of s.
int32_t BoundedLength(const char* s, int32_t max) {
    int32_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

KZWord GetName(ElementData* d, KZWord a) {
    // Bounded, so that a name buffer left unterminated by a failed read still answers safely.
    const int32_t length = BoundedLength(d->name, kMaxElementName);
    if (a) {
        char* out = reinterpret_cast<char*>(a);
        memmove(out, d->name, static_cast<size_t>(length));
        out[length] = '\0';
    }
    return length;
}

KZWord SetName(ElementData* d, KZWord a) {
    const char* source = reinterpret_cast<const char*>(a);
    if (!source) return 0;
    const int32_t length = BoundedLength(source, kMaxElementName);
    memmove(d->name, source, static_cast<size_t>(length));
    d->name[length] = '\0';
    return 0;
}

// ---- the message procedure -------------------------------------------------------------

}  // namespace

void ReleaseSlotsLeftBehind() {
    for (int32_t i = 0; i < 2; ++i) {
        Handle* left = gLeftWindow[i];
        if (!left) continue;
        gLeftWindow[i] = nullptr;
        // Alive: a destroyed element would have been forgotten by its finish.
        if (KZUIGetGValue(kWindowSlots[i]) != AsWord(left)) continue;
        const ElementData* d = ElementDataOf(left);
        if (d && !d->env) KZUISetGValue(kWindowSlots[i], 0);
    }
}

KZWord LoadElement(Handle* self, ElementData* d, KZWord reader, KZWord context) {
    const LoadContext* c = reinterpret_cast<const LoadContext*>(context);
    if (!c) return 0;
    d->env = c->environment;  // directly: no marks, nothing passed down
    return LoadElementAttributes(self, d, AsHandle(reader));
}

namespace {

KZWord ElemMessage(Handle* self, uint32_t selector, KZWord a, KZWord b) {
    ElementData* d = OwnElementData(self);
    if (!d) return 0;
    switch (selector) {
        case ELEM_NOTIFY:
            return Notify(self, d, a, b);
        case ELEM_GET_CALLBACK:
            if (a) *reinterpret_cast<ElementCallback*>(a) = d->callback;
            if (b) *reinterpret_cast<KZWord*>(b) = d->userData;
            return 1;
        case ELEM_SET_CALLBACK:
            d->callback = reinterpret_cast<ElementCallback>(a);
            d->userData = b;
            return 1;
        case ELEM_GET_TAG:
            if (b) *reinterpret_cast<KZWord*>(b) = d->tag;
            return 0;
        case ELEM_SET_TAG:
            d->tag = a;
            return 0;
        case ELEM_GET_PARENT:
            if (b) *reinterpret_cast<Handle**>(b) = d->parent;
            return 1;
        case ELEM_MOVE_TO:
            return MoveTo(self, a, b);
        case ELEM_GET_VISIBILITY:
            return d->visibility;
        case ELEM_SET_VISIBILITY:
            return SetSwitch(self, d, kVisibility, a);
        case ELEM_GET_ENV:
            return AsWord(d->env);
        case ELEM_SET_ENV:
            return SetEnv(self, d, b);
        case ELEM_GET_BIND:
            if (b) memcpy(reinterpret_cast<uint8_t*>(b), d->bind, sizeof d->bind);
            return 1;
        case ELEM_SET_BIND:
            if (b) memcpy(d->bind, reinterpret_cast<const uint8_t*>(b), sizeof d->bind);
            return 1;
        case ELEM_CALL:
            return Call(self, d, a, b);
        case ELEM_COUNT_ATTACHED:
        case ELEM_GET_ATTACHED:
        case ELEM_COUNT_SUBELEMS:
        case ELEM_GET_SUBELEM:
        case ELEM_STATE_CHANGED:
            return 0;  // answered by derived classes
        case ELEM_GET_ENABLE:
            return d->enable;
        case ELEM_SET_ENABLE:
            return SetSwitch(self, d, kEnable, a);
        case ELEM_GET_NAME:
            return GetName(d, a);
        case ELEM_SET_NAME:
            return SetName(d, a);
        case ELEM_LOAD:
            return LoadElement(self, d, a, b);
        case ELEM_TIMER_ON:
            // The flag records a subscription that exists: one refused for lack of memory
            // leaves it clear, so that a later ELEM_TIMER_ON tries again.
            if (!(d->flags & EF_TIMER) && AddTimerSubscriber(self)) {
                OwnElementData(self)->flags |= EF_TIMER;
            }
            return 0;
        case ELEM_TIMER_OFF:
            if (d->flags & EF_TIMER) {
                RemoveTimerSubscriber(self);
                OwnElementData(self)->flags &= ~EF_TIMER;
            }
            return 0;
        case ELEM_GET_FLAGS:
            return static_cast<KZWord>(d->flags);
        case ELEM_SHOW:
            return ApplyVisibility(self, Narrow(a) ? TRI_ON : TRI_OFF);
        case ELEM_IS_SHOWN:
            return d->visibility == TRI_ON ? 1 : 0;
        case ELEM_ENABLE:
            return ApplyEnable(self, Narrow(a) ? TRI_ON : TRI_OFF);
        case ELEM_IS_ENABLED:
            return d->enable == TRI_ON ? 1 : 0;
        case ELEM_ATTACH_TO:
            return AttachTo(self, a, b);
        case ELEM_GET_LNBK:
            return d->lnbk;
        case ELEM_GET_ABBR:
            return d->abbr;
        case ELEM_SET_PARENT:
            d->parent = AsHandle(b);  // borrowed
            NoteNewParent(self);
            return 1;
        case ELEM_REDRAW_ENV:
            return d->env ? KZInterface(d->env, FAM_BASE, ENV_MARK_REDRAW, 0, 0) : 0;
        case ELEM_QUERY_STATE:
            return CallStateCallback(self, a, b);

        case ELEM_GET_POS:
        case ELEM_GET_SIZE:
        case ELEM_PUT_SIZE:
        case ELEM_MOVE:
        case ELEM_RESIZE:
        case ELEM_GET_ABS_POS:
        case ELEM_INVALIDATE:
        case ELEM_HIT_TEST:
        case ELEM_FIT:
        case ELEM_MAKE_RELATIVE:
        case ELEM_GET_DESIGN_SIZE:
        case ELEM_SET_DESIGN_SIZE:
        case ELEM_GET_DESIGN_POS:
        case ELEM_SET_DESIGN_POS:
        case ELEM_GET_DESIGN_ABS_POS:
        case ELEM_GET_ROOT_SCALE:
        case ELEM_RESCALE:
        case ELEM_OFFSET_DEEP:
        case ELEM_OFFSET:
        case ELEM_PUT_POS:
        case ELEM_OFFSET_ATTACHED:
        case ELEM_SET_BOUNDS:
        case ELEM_PUT_SIZE_DEEP:
        case ELEM_STRETCH:
        case ELEM_CLIP:
        case ELEM_APPLY_SCALE:
            return ElementGeometry(self, d, selector, a, b);

        default:
            return 0;
    }
}

KZWord KZ_CALL ElementProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_ELEM:
            return ElemMessage(self, selector, a, b);
        default:
            // Not passed to the root: the propagation loops rely on a plain element answering
            // CATA_COUNT (and every other foreign message) with 0.
            return 0;
    }
}

// ---- class callbacks -------------------------------------------------------------------

KZWord KZ_CALL ElementInit(Handle* self) {
    ElementData* d = OwnElementData(self);
    if (!d) return 1;
    *d = ElementData{};
    d->visibility = TRI_SUPPRESSED;
    d->enable = TRI_SUPPRESSED;
    return 1;
}

// No slot may keep the element once its body is gone; the slots are emptied quietly, since
// nothing may be sent to an element that is being destroyed.
KZWord KZ_CALL ElementFinish(Handle* self) {
    for (int32_t slot : kElementSlots) {
        if (KZUIGetGValue(slot) == AsWord(self)) ClearGValueQuiet(slot);
    }
    for (Handle*& left : gLeftWindow) {
        if (left == self) left = nullptr;
    }
    ElementData* d = OwnElementData(self);
    if (d && (d->flags & EF_TIMER) && UiManagerExists()) RemoveTimerSubscriber(self);
    ForgetPopupOwner(self);  // no pop-up may name a dead owner
    return 1;
}

// A copy is a detached element with a body of its own: no container, environment or
// callback, not subscribed, holding no slot.
//
// CopyOnWrite answers 0 in two ways: no memory (the target still shares the source's body, and
// any write would change the source) or a copy callback refused the duplicate (the target
// has a private body all the same, which KZCopyObject now finishes). Only the first leaves
// nothing to write; the second duplicate is cut loose from the source's container,
// environment, callback, subscription and slots before the refusal goes up, so that its
// finish touches nothing of the source's.
KZWord KZ_CALL ElementCopy(Handle* source, Handle* target) {
    if (!source) return 1;  // a body just duplicated by CopyOnWrite: nothing to adjust
    const int32_t made = CopyOnWrite(target);
    ElementData* s = ElementDataOf(source);
    ElementData* t = ElementDataOf(target);
    if (!s || !t || s == t) return 0;
    t->parent = nullptr;
    t->listedIn = nullptr;
    t->env = nullptr;
    t->callback = nullptr;
    t->userData = 0;
    t->flags &= ~kNotCopiedFlags;
    return made ? 1 : 0;
}

ClassDesc gDesc = {
    nullptr,                // parent: filled by registration
    0,                      // dataOffset: filled by registration
    0,                      // typeId: filled by registration
    KZ_CLASS_FLAG_BUILTIN,  // flags
    sizeof(ElementData),    // dataSize
    ElementInit,            // init
    ElementFinish,          // finish
    ElementCopy,            // copy
    ElementProc,            // messageProc
    nullptr,                // inheritedProc: filled by registration
};

}  // namespace

ClassDesc* const kElementClass = &gDesc;
ClassDesc* ElementClassDesc() { return &gDesc; }
