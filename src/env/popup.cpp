// Pop-up environments: environments shown in top-level pop-up windows of their own, opened on
// behalf of an owner element of another environment.
//
// Every live pop-up environment is in one process-wide chain, newest first, linked through
// newer / older. No link holds a reference: a pop-up enters the chain in its init and leaves
// it in its finish, so the chain only ever names live objects. A pop-up closed by its window's
// destruction moves to a second chain, of closed pop-ups that somebody still holds, linked the
// same way: it acts for nobody there, but an owner given to it afterwards must be forgotten
// too when that owner dies. The owner is borrowed too; an
// element's destruction forgets itself as an owner (ForgetPopupOwner), so the chain never
// names a dead owner either. The chain is unguarded: pop-ups belong to the windows' thread.
#include "env/popup.h"

#include <initializer_list>

#include "elements/element.h"
#include "env/environment.h"
#include "env/ui_manager.h"
#include "input/events.h"
#include "platform/platform.h"
#include "runtime/word.h"
#include "builtin_classes.h"

namespace {

struct PopEnvData {
    Handle* newer;    // the next newer pop-up of its chain; null for the newest
    Handle* older;    // the next older pop-up of its chain; null for the oldest
    Handle* owner;    // borrowed
    uint32_t closed;  // in the chain of closed pop-ups
};

// The low word of a window style belongs to the window's class; a pop-up window carries this
// one bit of it, which means nothing to the window system.
constexpr uint32_t kPopupClassStyleBit = 0x00000008u;
constexpr uint32_t kPopupStyle = KZ_WS_POPUP | KZ_WS_VISIBLE | kPopupClassStyleBit;

#define KZ_WIDEN(s) KZ_WTEXT(s)
const KZWChar kPopupClassName[] = KZ_WIDEN(KZUI_POPUP_WNDCLASS);
const KZWChar kEmptyTitle[] = KZ_WTEXT("");

Handle* gChainHead = nullptr;   // the newest live pop-up environment
Handle* gClosedHead = nullptr;  // the newest closed one that is still held
uint16_t gClassAtom = 0;       // 0: not registered yet, or the last registration failed

KZWord KZ_CALL PopEnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);
KZWord KZ_CALL PopEnvInit(Handle* self);
KZWord KZ_CALL PopEnvFinish(Handle* self);

ClassDesc gDesc = {
    nullptr,                // parent: set by registration
    0,                      // dataOffset: set by registration
    0,                      // typeId: set by registration
    KZ_CLASS_FLAG_BUILTIN,  // flags
    sizeof(PopEnvData),     // dataSize
    PopEnvInit,             // init: after the environment's
    PopEnvFinish,           // finish: before the environment's
    nullptr,                // copy: the environment's refusal decides
    PopEnvProc,             // messageProc
    nullptr,                // inheritedProc: the environment's, set by registration
};

inline PopEnvData* Data(Handle* popEnv) {
    return static_cast<PopEnvData*>(CKZGetObjDataC(&gDesc, popEnv));
}

KZWord KZ_CALL PopEnvProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    if (family == FAM_POPENV) {
        PopEnvData* d = Data(self);
        switch (selector) {
            case POPENV_GET_OWNER:
                return d ? AsWord(d->owner) : 0;
            case POPENV_SET_OWNER:
                if (!d) return 0;
                d->owner = AsHandle(b);
                return 1;
            default:
                break;
        }
    }
    return gDesc.inheritedProc ? gDesc.inheritedProc(self, family, selector, a, b) : 0;
}

KZWord KZ_CALL PopEnvInit(Handle* self) {
    PopEnvData* d = Data(self);
    *d = PopEnvData{};
    d->older = gChainHead;
    if (gChainHead) Data(gChainHead)->newer = self;
    gChainHead = self;
    return 1;
}

// Takes the pop-up out of whichever chain holds it; one that is out already stays out.
void LeaveChain(Handle* self) {
    PopEnvData* d = Data(self);
    Handle*& head = d->closed ? gClosedHead : gChainHead;
    if (d->newer) Data(d->newer)->older = d->older;
    if (d->older) Data(d->older)->newer = d->newer;
    if (head == self) head = d->older;
    d->newer = d->older = nullptr;
    d->closed = 0;
}

// A pop-up out of the live chain, closed, goes to the front of the closed chain.
void JoinClosed(Handle* self) {
    PopEnvData* d = Data(self);
    d->closed = 1;
    d->older = gClosedHead;
    if (gClosedHead) Data(gClosedHead)->newer = self;
    gClosedHead = self;
}

// The pop-up leaves the chain before its window goes, and the window goes while the pop-up is
// still registered: what the destruction sends to the window procedure sees the chain without
// it, which is how that procedure tells this destruction from anybody else's. The
// environment's finish (unregistration among it) runs after this. A pop-up whose window died
// first was unregistered then, and has no window left to destroy.
KZWord KZ_CALL PopEnvFinish(Handle* self) {
    LeaveChain(self);
    KZWindow window = GetEnvWindow(self);
    if (window) PlatDestroyWindow(window);
    return 1;
}

Handle* ChainedPopupOf(KZWindow window) {
    for (Handle* p = gChainHead; p; p = Data(p)->older) {
        if (GetEnvWindow(p) == window) return p;
    }
    return nullptr;
}

bool EnsurePopupClass() {
    if (!gClassAtom) gClassAtom = RegisterLibraryWindowClass(kPopupClassName);
    return gClassAtom != 0;
}

// A pop-up window at position (client coordinates of ownerWindow, or screen coordinates
// without one) of the given size; null on failure.
KZWindow CreatePopupWindow(KZWindow ownerWindow, const KZPoint* position, const KZSize* size) {
    if (!EnsurePopupClass()) return nullptr;
    KZPoint at = *position;
    if (ownerWindow) PlatClientToScreen(ownerWindow, &at);
    return PlatCreateWindow(KZ_WS_EX_TOPMOST, kPopupClassName, kEmptyTitle, kPopupStyle, at.x, at.y,
                            size->cx, size->cy, ownerWindow, PlatModuleInstance());
}

// Undoes a creation that could not be completed: a window made here goes (the slot says 0),
// a handed-in one is the caller's and stays (the slot is left as it was).
Handle* AbandonPopEnv(Handle* root, KZWindow window, bool created, KZWindow* windowSlot) {
    KZRelease(root);
    if (created) {
        PlatDestroyWindow(window);
        if (windowSlot) *windowSlot = nullptr;
    }
    return nullptr;
}

}  // namespace

ClassDesc* PopEnvClassDesc() { return &gDesc; }

int32_t IsPopupWindow(KZWindow window) {
    for (Handle* p = KZGetNextPopEnv(nullptr); p; p = KZGetNextPopEnv(p)) {
        if (GetEnvWindow(p) == window) return 1;
    }
    return 0;
}

void ClosePopupsOfDyingWindow(KZWindow window) {
    if (!window) return;
    while (Handle* popup = ChainedPopupOf(window)) {
        // The host's reference may be let go by any handler the close runs: held to the end.
        HandleHold hold(popup);
        LeaveChain(popup);
        JoinClosed(popup);
        // Out of the chain it acts for nobody; nor could a destroyed owner forget itself here.
        Data(popup)->owner = nullptr;
        // The environment's own finish, as the last release runs it after the pop-up's: the
        // canvas, the tree (the slots its elements held cleared by their destruction) and the
        // region let go, and the unregistration, which clears the window field. It runs again
        // at the last release and finds nothing left but what was handed over since.
        const ClassDesc* env = gDesc.parent;
        if (env && env->finish) env->finish(popup);
    }
}

void ForgetPopupOwner(Handle* element) {
    if (!element) return;
    for (Handle* head : {gChainHead, gClosedHead}) {
        for (Handle* p = head; p; p = Data(p)->older) {
            PopEnvData* d = Data(p);
            if (d->owner == element) d->owner = nullptr;
        }
    }
}

void ForgetPopupChains() {
    gChainHead = nullptr;
    gClosedHead = nullptr;
}

extern "C" {

KZ_API Handle* KZ_CALL KZCreatePopEnv(Handle* owner, const KZPoint* pos, const KZSize* size,
                                      KZWindow* windowSlot) {
    if (!owner || !size) return nullptr;
    // Creating a window sends messages (activation among them) that reach host code, which may
    // release the owner; the hold keeps it alive until it has been stored, so that its
    // destruction then finds it in the chain and forgets it.
    HandleHold ownerHold(owner);
    KZWindow window = windowSlot ? *windowSlot : nullptr;
    const bool created = window == nullptr;
    if (created) {
        if (!pos) return nullptr;
        Handle* ownerEnv = AsHandle(KZInterface(owner, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        window = CreatePopupWindow(GetEnvWindow(ownerEnv), pos, size);
        if (!window) {
            if (windowSlot) *windowSlot = nullptr;
            return nullptr;
        }
    }

    Handle* root = KZCreateObj(TYPE_CATA);
    if (!root) return AbandonPopEnv(nullptr, window, created, windowSlot);
    Handle* popEnv = KZCreateObj(TYPE_POPENV);
    if (!popEnv) return AbandonPopEnv(root, window, created, windowSlot);
    if (!RegisterEnv(window, popEnv)) {
        // Unregistered, the pop-up's finish only takes it out of the chain again.
        KZRelease(popEnv);
        return AbandonPopEnv(root, window, created, windowSlot);
    }

    KZInterface(popEnv, FAM_POPENV, POPENV_SET_OWNER, 0, AsWord(owner));
    KZInterface(root, FAM_ELEM, ELEM_PUT_SIZE, 0, AsWord(size));
    KZInterface(popEnv, FAM_BASE, ENV_SET_ROOT, 0, AsWord(root));
    KZInterface(root, FAM_ELEM, ELEM_SET_VISIBILITY, TRI_ON, 0);
    KZInterface(root, FAM_ELEM, ELEM_SET_ENABLE, TRI_ON, 0);
    KZRelease(root);  // the environment holds its own reference

    if (windowSlot) *windowSlot = window;
    return popEnv;
}

KZ_API Handle* KZ_CALL KZGetNextPopEnv(Handle* popEnv) {
    if (!popEnv) return gChainHead;
    // Class-checked: anything but a pop-up environment ends the walk instead of being read
    // through a block it does not have.
    // A closed one is in no chain a host walks.
    auto* d = static_cast<PopEnvData*>(CKZGetObjData(TYPE_POPENV, popEnv));
    return d && !d->closed ? d->older : nullptr;
}

}  // extern "C"
