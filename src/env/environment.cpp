// The environment class (TYPE_ENV): binds a window, the root catalog of an element tree and
// the host's canvas. Elements mark it for a rebuild (the canvas's drawable list) or a redraw
// (clip rectangles); the work is done once, at the start of the next paint.
//
// Ownership: the environment holds one reference to its root and one to its canvas, and owns
// its region. The window is borrowed; the UI manager writes it through SetEnvWindow.
//
// Re-entrancy: every message sent out of here can reach host code that releases objects,
// this environment included. Fields are cleared before the reference they held is released,
// the data block is looked up again after every call out, and steps that touch the
// environment after calling out hold a reference to it for their length.
#include "env/environment.h"

#include <stddef.h>

#include "elements/element.h"
#include "env/ui_manager.h"
#include "platform/platform.h"
#include "builtin_classes.h"
#include "runtime/handle_hold.h"
#include "runtime/word.h"

namespace {

struct EnvData {
    KZWindow window;  // null until registered under a window
    Handle* root;     // one reference; a catalog or null (ENV_PUT_ROOT stores unchecked)
    Handle* canvas;   // one reference; null without a host canvas class
    uint32_t flags;   // ENVF_REBUILD | ENVF_REDRAW
    KZRect rect;      // the host's, never read here
    KZRegion region;  // owned; the visible region the UI manager computed
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(EnvData, window) == 0, "EnvData layout");
static_assert(offsetof(EnvData, root) == 4, "EnvData layout");
static_assert(offsetof(EnvData, canvas) == 8, "EnvData layout");
static_assert(offsetof(EnvData, flags) == 12, "EnvData layout");
static_assert(offsetof(EnvData, rect) == 16, "EnvData layout");
static_assert(offsetof(EnvData, region) == 32, "EnvData layout");
static_assert(sizeof(EnvData) == 36, "EnvData layout");
#endif

KZWord KZ_CALL EnvInit(Handle* self);
KZWord KZ_CALL EnvFinish(Handle* self);
KZWord KZ_CALL EnvCopy(Handle*, Handle*) { return 0; }  // environments are never copied
KZWord KZ_CALL EnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

ClassDesc gDesc = {
    nullptr,                // parent: set by registration
    0,                      // dataOffset: set by registration
    0,                      // typeId: set by registration
    KZ_CLASS_FLAG_BUILTIN,  // flags
    sizeof(EnvData),        // dataSize
    EnvInit,                // init
    EnvFinish,              // finish
    EnvCopy,                // copy: always refuses
    EnvProc,                // messageProc
    nullptr,                // inheritedProc: set by registration (never called)
};

EnvData* Data(Handle* self) { return static_cast<EnvData*>(CKZGetObjDataC(&gDesc, self)); }
// For the library-internal functions, which may be handed anything.
EnvData* CheckedData(Handle* h) { return static_cast<EnvData*>(CKZGetObjData(TYPE_ENV, h)); }

KZWord Elem(Handle* h, uint32_t selector, KZWord a = 0, KZWord b = 0) {
    return KZInterface(h, FAM_ELEM, selector, a, b);
}

// Runs a CATA_WALK from root with a C callback over a context object.
template <typename Step>
void Walk(Handle* root, uint32_t flags, Step& step) {
    WalkRequest request = {[](Handle* element, KZWord context) -> KZWord {
                               return (*FromWord<Step>(context))(element) ? 1 : 0;
                           },
                           AsWord(&step)};
    KZInterface(root, FAM_CATA, CATA_WALK, static_cast<KZWord>(flags), AsWord(&request));
}

KZWord KZ_CALL EnvInit(Handle* self) {
    EnvData* d = Data(self);
    *d = EnvData{};
    Handle* canvas = KZCreateObj(TYPE_CANVAS);  // null when the host has no canvas class
    Data(self)->canvas = canvas;
    return 1;
}

// ENV_SET_ROOT: 1 when done, 0 when nothing changed or the new root was refused.
KZWord SetRoot(Handle* self, Handle* next) {
    HandleHold hold(self);
    Handle* current = Data(self)->root;
    if (next == current) return 0;
    if (current) {
        // Somebody else holds the old root too: its tree must stop naming this environment.
        // Alone, the release destroys the tree, and the catalog's finish does that itself.
        if (KZRetainCount(current) > 1) {
            Handle* none = nullptr;
            Elem(current, ELEM_SET_ENV, 0, AsWord(&none));
        }
        // A handler may have let the root go meanwhile: only a reference still held is released.
        EnvData* d = Data(self);
        if (d->root == current) {
            d->root = nullptr;
            KZRelease(current);
        }
        ReleaseSlotsLeftBehind();  // by elements of the old tree that somebody still holds
    }
    if (!next) return 1;
    if (!KZIsTypeOf(next, TYPE_CATA)) return 0;
    KZRetain(next);
    EnvData* d = Data(self);
    Handle* displaced = d->root;  // stored meanwhile by a handler; the new root wins
    d->root = next;
    KZRelease(displaced);
    Handle* word = self;
    Elem(next, ELEM_SET_ENV, 0, AsWord(&word));
    return 1;
}

// Further rounds of GiveUpHoldings at most in a finish, when handlers keep acting.
constexpr int kFinishRounds = 8;

// Lets go of the canvas, the root and the region, in that order.
void GiveUpHoldings(Handle* self) {
    EnvData* d = Data(self);
    Handle* canvas = d->canvas;
    d->canvas = nullptr;
    KZRelease(canvas);
    SetRoot(self, nullptr);
    d = Data(self);
    KZRegion region = d->region;
    d->region = nullptr;
    if (region) PlatDeleteRegion(region);
}

KZWord KZ_CALL EnvFinish(Handle* self) {
    GiveUpHoldings(self);
    UnregisterEnv(self);
    // The canvas's and the tree's finish and the slot callback may still use the environment:
    // a repaint makes a new canvas, a handler may hand it a root or a region. None of that may
    // outlive it, and no tree may go on naming it. Each round needs a handler to act again; a
    // host that acts in every round is let go after a few rather than held here for ever.
    for (int round = 0; round < kFinishRounds; ++round) {
        const EnvData* d = Data(self);
        if (!d->canvas && !d->root && !d->region) break;
        GiveUpHoldings(self);
    }
    return 1;
}

// The rebuild pass: a fresh canvas receives every kind-0 attached object of the tree, in
// forward walk order with sub-elements. Hidden elements are not skipped.
void Rebuild(Handle* self) {
    EnvData* d = Data(self);
    d->flags &= ~ENVF_REBUILD;
    Handle* old = d->canvas;
    d->canvas = nullptr;
    KZRelease(old);
    // The pool hands out the handle given back last first, so a canvas made now would take
    // the old canvas's handle and look like it to a host that kept that handle to tell
    // canvases apart. A spacer object holds that handle while the new canvas is made.
    Handle* spacer = old && KZRetainCount(old) == 0 ? KZCreateObj(TYPE_ROOT) : nullptr;
    Handle* fresh = KZCreateObj(TYPE_CANVAS);
    KZRelease(spacer);
    d = Data(self);
    Handle* displaced = d->canvas;  // made by a handler meanwhile
    d->canvas = fresh;
    KZRelease(displaced);
    Handle* root = d->root;
    if (!root) return;
    // The walk borrows both: hold them against handlers that let them go.
    HandleHold holdRoot(root);
    HandleHold holdCanvas(fresh);
    auto add = [fresh](Handle* element) {
        const int32_t n = static_cast<int32_t>(Elem(element, ELEM_COUNT_ATTACHED, 0));
        for (int32_t i = 0; i < n; ++i) {
            const KZWord object = Elem(element, ELEM_GET_ATTACHED, 0, i);
            if (object) KZInterface(fresh, FAM_BASE, CANVAS_ADD, 0, object);
        }
        return true;
    };
    Walk(root, WALK_FORWARD | WALK_SUBELEMS, add);
}

void UpdateEnv(Handle* self) {
    if (Data(self)->flags & ENVF_REBUILD) Rebuild(self);
    EnvData* d = Data(self);
    if (d->flags & ENVF_REDRAW) {
        d->flags &= ~ENVF_REDRAW;
        if (Handle* root = d->root) {
            HandleHold hold(root);
            Elem(root, ELEM_CLIP, 0, 0);
        }
    }
}

KZWord Paint(Handle* self, bool claimPaintWindow, KZWord a, KZWord b) {
    HandleHold hold(self);
    UpdateEnv(self);
    if (!Elem(Data(self)->root, ELEM_IS_SHOWN)) return 1;
    KZWindow window = Data(self)->window;
    if (!window) return 1;
    if (claimPaintWindow) KZUISetGValue(GV_PAINT_WINDOW, AsWord(window));
    Handle* canvas = Data(self)->canvas;
    HandleHold holdCanvas(canvas);
    KZInterface(canvas, FAM_BASE, CANVAS_DRAW, a, b);
    return 1;
}

KZWord Invalidate(Handle* self, const KZRect* rect) {
    KZWindow window = Data(self)->window;
    if (!window) return 1;
    KZUISetGValue(GV_PAINT_WINDOW, AsWord(window));
    PlatInvalidateRect(window, rect, 1);
    return 1;
}

KZWord SetRegion(Handle* self, KZRegion region) {
    EnvData* d = Data(self);
    KZRegion old = d->region;
    d->region = region;
    if (old && old != region) PlatDeleteRegion(old);
    return 1;
}

KZWord BaseMessage(Handle* self, uint32_t selector, KZWord a, KZWord b) {
    EnvData* d = Data(self);
    switch (selector) {
        case ENV_QUERY_ROOT:
            if (!b) return 0;
            *FromWord<Handle*>(b) = d->root;
            return 1;
        case ENV_PUT_ROOT:
            // Unchecked and untold: the sender hands over one reference.
            d->root = FromWord<Handle>(b);
            return 1;
        case ENV_GET_WINDOW:
            return AsWord(d->window);
        case ENV_INVALIDATE:
            return Invalidate(self, FromWord<const KZRect>(b));
        case ENV_GET_RECT:
            if (b) *FromWord<KZRect>(b) = d->rect;
            return 1;
        case ENV_SET_RECT:
            if (b) d->rect = *FromWord<const KZRect>(b);
            return 1;
        case ENV_GET_CANVAS:
            return AsWord(d->canvas);
        case ENV_MARK_REBUILD:
            d->flags |= ENVF_REBUILD;
            return 1;
        case ENV_MARK_REDRAW:
            d->flags |= ENVF_REDRAW;
            return 1;
        case ENV_PAINT:
            return Paint(self, true, a, b);
        case ENV_PAINT_QUIET:
            return Paint(self, false, a, b);
        case ENV_ROOT:
            return AsWord(d->root);
        case ENV_SET_ROOT:
            return SetRoot(self, FromWord<Handle>(b));
        case ENV_GET_REGION:
            return AsWord(d->region);
        case ENV_SET_REGION:
            return SetRegion(self, reinterpret_cast<KZRegion>(b));
        default:
            return 0;
    }
}

KZWord KZ_CALL EnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    switch (family) {
        case FAM_BASE:
            return BaseMessage(self, selector, a, b);
        case FAM_ELEM:
            if (selector == ELEM_NOTIFY) {
                Handle* root = Data(self)->root;
                HandleHold hold(root);
                Elem(root, ELEM_NOTIFY, a, b);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

ClassDesc* EnvClassDesc() { return &gDesc; }

KZWindow GetEnvWindow(Handle* environment) {
    EnvData* d = CheckedData(environment);
    return d ? d->window : nullptr;
}

void SetEnvWindow(Handle* environment, KZWindow window) {
    if (EnvData* d = CheckedData(environment)) d->window = window;
}

Handle* GetEnvCanvas(Handle* environment) {
    EnvData* d = CheckedData(environment);
    return d ? d->canvas : nullptr;
}

Handle* FindElementAt(Handle* environment, const KZPoint* point) {
    EnvData* d = CheckedData(environment);
    if (!d || !d->root || !point) return nullptr;
    Handle* root = d->root;
    HandleHold hold(root);
    // One copy for the whole search: a hit test receives it by pointer.
    KZPoint p = *point;
    Handle* found = nullptr;
    auto test = [&p, &found](Handle* element) {
        if (Elem(element, ELEM_IS_SHOWN) && Elem(element, ELEM_IS_ENABLED) &&
            Elem(element, ELEM_HIT_TEST, 0, AsWord(&p))) {
            found = element;
            return false;
        }
        return true;
    };
    Walk(root, WALK_BACKWARD | WALK_SUBELEMS, test);
    return found;
}
