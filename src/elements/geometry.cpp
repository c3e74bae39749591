// Element geometry: reading, moving and resizing the rectangle, anchoring to the container's
// edges, invalidation, clipping and hit testing. Scaling lives in scaling.cpp.
//
// Positions are relative to the parent; kind-0 attached objects hold window coordinates and
// are moved by deltas whenever the element's absolute position changes, while the children's
// positions stay as they are.
#include "elements/geometry.h"

#include "platform/platform.h"
#include "elements/catalog.h"
#include "runtime/object.h"

namespace {

// Sends one FAM_BASE message with (a, b) to every attached object of a kind.
void SendToAttached(Handle* self, int32_t kind, uint32_t selector, KZWord a, KZWord b) {
    VisitAttached(self, kind,
                  [=](Handle* object) { KZInterface(object, FAM_BASE, selector, a, b); });
}

// ---- reading ------------------------------------------------------------------------------

template <typename T>
KZWord CopyOut(const T& value, KZWord b) {
    T* out = FromWord<T>(b);
    if (!out) return 0;
    *out = value;
    return 1;
}

KZWord GetAbsPos(Handle* self, KZWord b) {
    KZPoint* out = FromWord<KZPoint>(b);
    if (!out) return 0;
    *out = ComputeAbsPos(OwnElementData(self));
    return 1;
}

KZWord Invalidate(Handle* self, KZWord b) {
    Handle* env = OwnElementData(self)->env;
    if (!env) return 0;
    if (b) {
        KZInterface(env, FAM_BASE, ENV_INVALIDATE, 0, b);
    } else {
        InvalidateSelf(self);
    }
    return 0;
}

// ---- moving -------------------------------------------------------------------------------

// ELEM_PUT_POS: the element alone. The redraw mark comes first, even for a null b.
KZWord PutPos(Handle* self, KZWord b) {
    ElementHold hold(self);
    MarkRedraw(self);
    const KZPoint* in = FromWord<const KZPoint>(b);
    if (!in) return 0;
    const KZPoint p = *in;
    ElementData* d = OwnElementData(self);
    KZPoint delta = {Sub32(p.x, d->pos.x), Sub32(p.y, d->pos.y)};
    InvalidateSelf(self);
    SendToAttached(self, ATT_KIND_DRAWABLE, ATT_OFFSET, 0, AsWord(&delta));
    d = OwnElementData(self);
    d->pos = p;
    KZPoint cached = p;
    if (Handle* parent = d->parent) {
        KZPoint base = {0, 0};
        if (AskGeometry(parent, ELEM_GET_DESIGN_ABS_POS, &base)) {
            cached = AddPoints(p, base);
        }
        d = OwnElementData(self);
    }
    d->cachedAbsPos = cached;
    InvalidateSelf(self);
    return 1;
}

// ELEM_MOVE: the element and what it contains. The children keep their relative positions;
// only their attached objects move, through ELEM_OFFSET.
KZWord Move(Handle* self, KZWord b) {
    const KZPoint* in = FromWord<const KZPoint>(b);
    if (!in) return 1;
    const KZPoint p = *in;
    const ElementData* d = OwnElementData(self);
    if (SamePoint(p, d->pos)) return 1;
    ElementHold hold(self);
    const KZPoint delta = {Sub32(p.x, d->pos.x), Sub32(p.y, d->pos.y)};
    KZInterface(self, FAM_ELEM, ELEM_PUT_POS, 0, AsWord(&p));
    VisitChildren(self, [&delta](Handle* child) {
        KZInterface(child, FAM_ELEM, ELEM_OFFSET, 0, AsWord(&delta));
    });
    return 1;
}

// ELEM_OFFSET: the absolute position changed by *b while pos stayed.
KZWord Offset(Handle* self, KZWord a, KZWord b) {
    if (!b || !MayHoldHost(self)) return 1;  // nobody below would hear it
    ElementHold hold(self);
    KZInterface(self, FAM_ELEM, ELEM_OFFSET_ATTACHED, a, b);
    VisitChildren(self, [b](Handle* child) { KZInterface(child, FAM_ELEM, ELEM_OFFSET, 0, b); });
    return 1;
}

// A null delta would be handed to host objects that read it: nothing is sent.
KZWord OffsetAttached(Handle* self, KZWord b) {
    if (b) SendToAttached(self, ATT_KIND_DRAWABLE, ATT_OFFSET, 0, b);
    return 1;
}

// ELEM_OFFSET_DEEP: kind-0 objects directly, then sub-elements only (a catalog answers this
// selector itself for its children).
KZWord OffsetDeep(Handle* self, KZWord b) {
    if (!b) return 1;
    ElementHold hold(self);
    SendToAttached(self, ATT_KIND_DRAWABLE, ATT_OFFSET, 0, b);
    VisitSubElements(self,
                     [b](Handle* sub) { KZInterface(sub, FAM_ELEM, ELEM_OFFSET_DEEP, 0, b); });
    return 1;
}

// ---- sizing -------------------------------------------------------------------------------

// ELEM_PUT_SIZE: stores the size and marks the environment; no invalidation, nothing told.
KZWord PutSize(Handle* self, KZWord b) {
    const KZSize* in = FromWord<const KZSize>(b);
    if (!in) return 1;
    OwnElementData(self)->size = *in;
    MarkRedraw(self);
    return 1;
}

// ELEM_PUT_SIZE_DEEP: the element alone, with invalidation and its kind-1 objects.
KZWord PutSizeDeep(Handle* self, KZWord b) {
    const KZSize* in = FromWord<const KZSize>(b);
    if (!in) return 0;
    KZSize s = *in;
    ElementHold hold(self);
    MarkRedraw(self);
    InvalidateSelf(self);
    OwnElementData(self)->size = s;
    InvalidateSelf(self);
    SendToAttached(self, ATT_KIND_SIZED, ATT_RESIZE, 0, AsWord(&s));
    return 0;
}

// ELEM_RESIZE: the element, then its children through their anchors.
KZWord Resize(Handle* self, KZWord b) {
    const KZSize* in = FromWord<const KZSize>(b);
    if (!in) return 1;
    const KZSize s = *in;
    const ElementData* d = OwnElementData(self);
    if (SameSize(s, d->size)) return 1;
    ElementHold hold(self);
    const KZSize change = {Sub32(s.cx, d->size.cx), Sub32(s.cy, d->size.cy)};
    KZInterface(self, FAM_ELEM, ELEM_PUT_SIZE_DEEP, 0, AsWord(&s));
    VisitChildren(self, [&change](Handle* child) {
        KZInterface(child, FAM_ELEM, ELEM_SET_BOUNDS, 0, AsWord(&change));
    });
    return 1;
}

// ---- anchoring ----------------------------------------------------------------------------

// ELEM_STRETCH: follows a change (dw, dh) of the container's size through the right and
// bottom anchors, the element alone. Left and top alone keep it at the top-left corner.
KZWord Stretch(Handle* self, KZWord b) {
    const KZSize* in = FromWord<const KZSize>(b);
    if (!in) return 0;
    const KZSize change = *in;
    if (change.cx == 0 && change.cy == 0) return 1;
    const ElementData* d = OwnElementData(self);
    const bool left = d->bind[0] != 0, top = d->bind[1] != 0;
    const bool right = d->bind[2] != 0, bottom = d->bind[3] != 0;
    if (!right && !bottom) return 1;
    KZPoint pos = d->pos;
    KZSize size = d->size;
    bool moves = false, stretches = false;
    if (right) {
        if (left) {
            size.cx = Add32(size.cx, change.cx);
            stretches = true;
        } else {
            pos.x = Add32(pos.x, change.cx);
            moves = true;
        }
    }
    if (bottom) {
        if (top) {
            size.cy = Add32(size.cy, change.cy);
            stretches = true;
        } else {
            pos.y = Add32(pos.y, change.cy);
            moves = true;
        }
    }
    ElementHold hold(self);
    // Each is sent whenever its case applies, even when that axis's change is 0.
    if (moves) KZInterface(self, FAM_ELEM, ELEM_PUT_POS, 0, AsWord(&pos));
    if (stretches) KZInterface(self, FAM_ELEM, ELEM_PUT_SIZE_DEEP, 0, AsWord(&size));
    return 1;
}

// ELEM_SET_BOUNDS: the anchors of the element, then its subtree: a position change moves the
// children's attached objects, a size change is the children's container change.
KZWord SetBounds(Handle* self, KZWord b) {
    if (!b) return 1;
    ElementHold hold(self);
    const ElementData* d = OwnElementData(self);
    const KZPoint pos0 = d->pos;
    const KZSize size0 = d->size;
    KZInterface(self, FAM_ELEM, ELEM_STRETCH, 0, b);
    d = OwnElementData(self);
    const KZPoint moved = {Sub32(d->pos.x, pos0.x), Sub32(d->pos.y, pos0.y)};
    const KZSize grown = {Sub32(d->size.cx, size0.cx), Sub32(d->size.cy, size0.cy)};
    if (moved.x != 0 || moved.y != 0) {
        VisitChildren(self, [&moved](Handle* child) {
            KZInterface(child, FAM_ELEM, ELEM_OFFSET, 0, AsWord(&moved));
        });
    }
    if (grown.cx != 0 || grown.cy != 0) {
        VisitChildren(self, [&grown](Handle* child) {
            KZInterface(child, FAM_ELEM, ELEM_SET_BOUNDS, 0, AsWord(&grown));
        });
    }
    return 1;
}

// ---- design values ------------------------------------------------------------------------

// ELEM_SET_DESIGN_SIZE: stores it and tells the kind-2 objects; nothing is laid out again.
KZWord SetDesignSize(Handle* self, KZWord b) {
    const KZSize* in = FromWord<const KZSize>(b);
    if (!in) return 0;
    ElementData* d = OwnElementData(self);
    if (SameSize(*in, d->designSize)) return 1;
    d->designSize = *in;
    SendToAttached(self, ATT_KIND_PLACED, ATT_SET_DESIGN_SIZE, 0, b);
    return 1;
}

// ---- clipping and hit testing -------------------------------------------------------------

// ELEM_CLIP: the element's rectangle, cut to the bound when there is one, goes to its kind-2
// objects and its sub-elements (a catalog answers this selector itself for its children).
// Every receiver gets its own copy, so none can change what the next one sees.
KZWord Clip(Handle* self, KZWord b) {
    ElementHold hold(self);
    KZPoint abs = {0, 0};
    KZSize size = {0, 0};
    AskGeometry(self, ELEM_GET_ABS_POS, &abs);
    AskGeometry(self, ELEM_GET_SIZE, &size);
    KZRect clip = WindowRect(abs, size);
    if (const KZRect* bound = FromWord<const KZRect>(b)) {
        const KZRect limit = *bound;
        PlatIntersectRect(&clip, &clip, &limit);  // an empty intersection is (0, 0, 0, 0)
    }
    VisitAttached(self, ATT_KIND_PLACED, [&clip](Handle* object) {
        KZRect copy = clip;
        KZInterface(object, FAM_BASE, ATT_CLIP, 0, AsWord(&copy));
    });
    VisitSubElements(self, [&clip](Handle* sub) {
        KZRect copy = clip;
        KZInterface(sub, FAM_ELEM, ELEM_CLIP, 0, AsWord(&copy));
    });
    return 1;
}

// Cuts *visible to the rectangle of ancestor and of every container above it, as each answers
// ELEM_GET_ABS_POS and ELEM_GET_SIZE, until nothing is left visible.
void ClipToAncestors(Handle* ancestor, KZRect* visible) {
    for (uint32_t level = 0; ancestor && level < kMaxAncestors && !PlatIsRectEmpty(visible);
         ++level) {
        KZPoint abs = {0, 0};
        KZSize size = {0, 0};
        AskGeometry(ancestor, ELEM_GET_ABS_POS, &abs);
        AskGeometry(ancestor, ELEM_GET_SIZE, &size);
        const KZRect outer = WindowRect(abs, size);
        PlatIntersectRect(visible, visible, &outer);
        ancestor = ParentOf(ancestor);
    }
}

// ELEM_HIT_TEST: the point must lie in the element's rectangle as seen through every
// ancestor's rectangle. Climbing stops as soon as nothing is left visible.
KZWord HitTest(Handle* self, KZWord b) {
    const KZPoint* in = FromWord<const KZPoint>(b);
    if (!in) return 0;
    const KZPoint point = *in;
    ElementHold hold(self);
    const KZPoint own = ComputeAbsPos(OwnElementData(self));
    KZRect visible = WindowRect(own, OwnElementData(self)->size);
    if (!TryBuiltInClipToAncestors(OwnElementData(self), own, &visible)) {
        ClipToAncestors(OwnElementData(self)->parent, &visible);
    }
    return PlatPtInRect(&visible, point) ? 1 : 0;
}

}  // namespace

// ---- shared steps -------------------------------------------------------------------------

int32_t TruncToInt32(double v) {
    if (v != v) return 0;
    if (v >= 2147483648.0) return INT32_MAX;
    if (v <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(v);  // in range: truncates toward zero
}

KZPoint ComputeAbsPos(const ElementData* d) {
    KZPoint abs = d->pos;
    Handle* ancestor = d->parent;
    for (uint32_t level = 0; ancestor && level < kMaxAncestors; ++level) {
        if (TryBuiltInStepUp(&ancestor, &abs)) continue;
        KZPoint p = {0, 0};
        if (KZInterface(ancestor, FAM_ELEM, ELEM_GET_POS, 0, AsWord(&p))) abs = AddPoints(abs, p);
        ancestor = ParentOf(ancestor);
    }
    return abs;
}

void MarkRedraw(Handle* self) {
    if (Handle* env = OwnElementData(self)->env) KZInterface(env, FAM_BASE, ENV_MARK_REDRAW, 0, 0);
}

void InvalidateSelf(Handle* self) {
    if (!OwnElementData(self)->env) return;
    const KZPoint abs = ComputeAbsPos(OwnElementData(self));
    const ElementData* d = OwnElementData(self);  // re-read: the ancestors answered meanwhile
    if (!d->env) return;
    KZRect rect = WindowRect(abs, d->size);
    KZInterface(d->env, FAM_BASE, ENV_INVALIDATE, 0, AsWord(&rect));
}

void Collapse(Handle* self) {
    const KZSize size = OwnElementData(self)->size;
    if (size.cx != 0 && size.cy != 0) {
        ElementHold hold(self);
        MarkRedraw(self);
        InvalidateSelf(self);
        OwnElementData(self)->size = KZSize{0, 0};
        return;
    }
    OwnElementData(self)->size = KZSize{0, 0};
}

KZWord ElementGeometry(Handle* self, ElementData* data, uint32_t selector, KZWord a, KZWord b) {
    switch (selector) {
        case ELEM_GET_POS:
            CopyOut(data->pos, b);
            return 1;
        case ELEM_GET_SIZE:
            CopyOut(data->size, b);
            return 1;
        case ELEM_PUT_SIZE:
            return PutSize(self, b);
        case ELEM_MOVE:
            return Move(self, b);
        case ELEM_RESIZE:
            return Resize(self, b);
        case ELEM_GET_ABS_POS:
            return GetAbsPos(self, b);
        case ELEM_INVALIDATE:
            return Invalidate(self, b);
        case ELEM_HIT_TEST:
            return HitTest(self, b);
        case ELEM_FIT:
            return Fit(self, a, b);
        case ELEM_MAKE_RELATIVE:
            return MakeRelative(self);
        case ELEM_GET_DESIGN_SIZE:
            return CopyOut(data->designSize, b);
        case ELEM_SET_DESIGN_SIZE:
            return SetDesignSize(self, b);
        case ELEM_GET_DESIGN_POS:
            return CopyOut(data->designPos, b);
        case ELEM_SET_DESIGN_POS:
            if (!b) return 0;
            data->designPos = *FromWord<const KZPoint>(b);
            return 1;
        case ELEM_GET_DESIGN_ABS_POS:
            return CopyOut(data->cachedAbsPos, b);
        case ELEM_GET_ROOT_SCALE: {
            double* out = FromWord<double>(b);
            if (!out) return 0;
            double scale[2];
            ComputeRootScale(self, scale);
            out[0] = scale[0];
            out[1] = scale[1];
            return 1;
        }
        case ELEM_RESCALE:
            return Rescale(self);
        case ELEM_OFFSET_DEEP:
            return OffsetDeep(self, b);
        case ELEM_OFFSET:
            return Offset(self, a, b);
        case ELEM_PUT_POS:
            return PutPos(self, b);
        case ELEM_OFFSET_ATTACHED:
            return OffsetAttached(self, b);
        case ELEM_SET_BOUNDS:
            return SetBounds(self, b);
        case ELEM_PUT_SIZE_DEEP:
            return PutSizeDeep(self, b);
        case ELEM_STRETCH:
            return Stretch(self, b);
        case ELEM_CLIP:
            return Clip(self, b);
        case ELEM_APPLY_SCALE:
            return ApplyScale(self, FromWord<const double>(a), FromWord<const KZSize>(b));
        default:
            return 0;
    }
}
