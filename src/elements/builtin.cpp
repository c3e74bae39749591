// The fast path for the library's own element and catalog classes (see builtin.h): the steps
// that read and write their blocks in place of the messages they would answer.
#include "elements/builtin.h"

#include <assert.h>

#include "elements/catalog.h"
#include "elements/geometry.h"

// The descriptors are static records whose addresses never change; their procedures are
// taken here, before any host code runs, as the library defines them.
const BuiltInClasses gBuiltIn = {ElementClassDesc(), CatalogClassDesc(),
                                 ElementClassDesc()->messageProc, CatalogClassDesc()->messageProc};

LockedList* BuiltInChildList(Handle* catalog) { return OwnCatalogData(catalog)->children; }

bool TryBuiltInGeometry(Handle* element, uint32_t selector, void* out) {
    if (!IsBuiltIn(element)) return false;
    const ElementData* d = OwnElementData(element);
    switch (selector) {
        case ELEM_GET_POS:
            *static_cast<KZPoint*>(out) = d->pos;
            return true;
        case ELEM_GET_SIZE:
            *static_cast<KZSize*>(out) = d->size;
            return true;
        case ELEM_GET_DESIGN_SIZE:
            *static_cast<KZSize*>(out) = d->designSize;
            return true;
        case ELEM_GET_DESIGN_ABS_POS:
            *static_cast<KZPoint*>(out) = d->cachedAbsPos;
            return true;
        case ELEM_GET_ABS_POS:
            *static_cast<KZPoint*>(out) = ComputeAbsPos(d);
            return true;
        default:
            assert(false && "not a geometry getter");
            return false;
    }
}

bool TryBuiltInClipToAncestors(const ElementData* d, KZPoint own, KZRect* visible) {
    if (!AncestorsAreBuiltIn(d)) return false;
    // Every ancestor answers from its block and runs nothing, so each one's absolute position
    // is the one below it less that one's pos.
    const ElementData* below = d;
    KZPoint abs = own;
    for (Handle* ancestor = below->parent; ancestor && !PlatIsRectEmpty(visible);) {
        const ElementData* a = OwnElementData(ancestor);
        abs = KZPoint{Sub32(abs.x, below->pos.x), Sub32(abs.y, below->pos.y)};
        const KZRect outer = WindowRect(abs, a->size);
        PlatIntersectRect(visible, visible, &outer);
        below = a;
        ancestor = a->parent;
    }
    return true;
}

bool TryBuiltInInsertSteps(Handle* self, Handle* e, const Place& place, PendingInsert* frame) {
    if (!IsBuiltIn(e)) return false;
    // ELEM_SET_PARENT as the element class answers it. No host code ran since self was
    // located: e's place is known.
    OwnElementData(e)->parent = self;
    NoteNewParent(e);
    if (BuiltInClassOf(e) == BuiltIn::kCatalog) {
        RecordPlace(e, Place{place.depth + 1, place.root, place.hostAbove || !IsBuiltIn(self)});
    }
    // A subtree of the library's own classes alone has no attached objects to move, and
    // nothing in it runs host code that could add any before the offset step: the offset is
    // left out, and an element that joins the subtree meanwhile gets all of its own.
    const bool heard = MayHoldHost(e);
    frame->offsetPending = heard;
    LeaveEnvRoot(e);
    // From here on host code may have run: each step asks again, first whether e is still
    // self's child at all (a handler may have moved it elsewhere: the steps end, as in the
    // general path).
    if (!StillChild(self, e)) return true;
    Handle* const env = EnvOf(self);
    if (!IsBuiltIn(e) || OwnElementData(e)->env != env) {
        SendEnv(e, env);  // the same again changes nothing
        if (!StillChild(self, e)) {
            SettleEnvironment(e);
            return true;
        }
    }
    // The position is asked only when someone hears it asked (self, or a container above it).
    if (heard || !IsBuiltIn(self) || place.hostAbove) {
        KZPoint p = {0, 0};
        AskGeometry(self, ELEM_GET_ABS_POS, &p);
        if (!StillChild(self, e)) return true;
        if (heard) {
            const KZPoint shortfall = OffsetShortfall(self);
            frame->offsetPending = false;
            KZPoint delta = {Sub32(p.x, shortfall.x), Sub32(p.y, shortfall.y)};
            KZInterface(e, FAM_ELEM, ELEM_OFFSET, 0, AsWord(&delta));
            if (!StillChild(self, e)) return true;
        }
    }
    frame->offsetPending = false;
    // Nothing to repaint without an environment.
    if (!IsBuiltIn(e) || OwnElementData(e)->env) KZInterface(e, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    return true;
}

bool TryBuiltInAttach(Handle* self, Handle* child) {
    if (!IsBuiltIn(child)) return false;
    ElementHold hold(child);
    if (BuiltInClassOf(self) == BuiltIn::kCatalog) {
        CatalogInsert(self, child, CATA_POS_LAST);
    } else {
        KZInterface(self, FAM_CATA, CATA_INSERT, AsWord(child), CATA_POS_LAST);
    }
    return true;
}

bool TryBuiltInLoad(Handle* child, Handle* reader, LoadContext* context, KZWord* loaded) {
    switch (BuiltInClassOf(child)) {
        case BuiltIn::kElement:
            *loaded = LoadElement(child, OwnElementData(child), AsWord(reader), AsWord(context));
            return true;
        case BuiltIn::kCatalog:
            *loaded = CatalogLoad(child, AsWord(reader), AsWord(context));
            return true;
        case BuiltIn::kNone:
            break;
    }
    return false;
}

void MarkHoldsHost(Handle* self) {
    // self and its containers of the library's class say so, up to the first that says so
    // already (its containers do too) or a host's class (which said so itself when it joined).
    for (Handle* h = self; BuiltInClassOf(h) == BuiltIn::kCatalog;) {
        CatalogData* data = OwnCatalogData(h);
        if (data->holdsHost) return;
        data->holdsHost = 1;
        h = OwnElementData(h)->parent;
    }
}
