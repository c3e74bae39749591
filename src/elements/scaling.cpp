// Scaling an element tree from its design values: fitting to a target size or factor, the
// scale step with its layout rules, the root's scale, rescaling, and making the positions of
// kind-2 attached objects relative.
//
// Every fit starts again from the design values (designPos, designSize), so repeated fits do
// not accumulate rounding. All floating point is double precision; trunc saturates.
#include <limits>

#include "elements/geometry.h"

namespace {

// a / b as the factor of a size to a design size; a 0 design component gives an infinity of
// the size's sign, or not-a-number for 0 / 0, without dividing by zero.
double Factor(int32_t size, int32_t design) {
    if (design != 0) return static_cast<double>(size) / static_cast<double>(design);
    if (size > 0) return std::numeric_limits<double>::infinity();
    if (size < 0) return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

// Asks an element for a point or size into storage that starts at (0, 0) and stays (0, 0)
// when the element does not answer.
template <typename T>
T Ask(Handle* element, uint32_t selector) {
    T value = {0, 0};
    if (!AskGeometry(element, selector, &value)) value = T{0, 0};
    return value;
}

// The last part of the scale step: placed (kind-2) objects are put at their own position
// scaled by the uniform factor t around the element's new absolute position, then told the
// element's rectangle.
void PlaceAttached(Handle* self, double t, KZSize size) {
    if (NobodyHearsPlacement(self)) return;
    const KZPoint abs = ComputeAbsPos(OwnElementData(self));
    const KZRect bounds = WindowRect(abs, size);
    VisitAttached(self, ATT_KIND_PLACED, [self, t, abs, &bounds](Handle* object) {
        KZPoint q = {0, 0};
        KZInterface(object, FAM_BASE, ATT_GET_POS, 1, AsWord(&q));
        KZPoint placed = {TruncToInt32(static_cast<double>(q.x) * t + static_cast<double>(abs.x)),
                          TruncToInt32(static_cast<double>(q.y) * t + static_cast<double>(abs.y))};
        // The element's own size field, read where it lives now.
        KZInterface(object, FAM_BASE, ATT_PLACE, AsWord(&OwnElementData(self)->size),
                    AsWord(&placed));
        KZRect copy = bounds;
        KZInterface(object, FAM_BASE, ATT_SET_BOUNDS, 0, AsWord(&copy));
    });
}

// ELEM_MAKE_RELATIVE's steps on one element and, directly on their data, on its children.
void MakeRelativeTree(Handle* element, const ElementData* d) {
    const KZPoint abs = ComputeAbsPos(d);
    VisitAttached(element, ATT_KIND_PLACED, [abs](Handle* object) {
        KZPoint q = {0, 0};
        KZInterface(object, FAM_BASE, ATT_GET_POS, 0, AsWord(&q));
        KZPoint relative = {Sub32(q.x, abs.x), Sub32(q.y, abs.y)};
        KZInterface(object, FAM_BASE, ATT_SET_POS, 0, AsWord(&relative));
    });
    VisitChildren(element, [](Handle* child) {
        // Only elements carry positions; anything else listed as a child is passed over.
        if (const ElementData* cd = ElementDataOf(child)) MakeRelativeTree(child, cd);
    });
}

}  // namespace

LayoutOutcome ComputeLayout(const LayoutInputs& in, KZPoint* pos, KZSize* size) {
    const double t = in.t;
    const int32_t ox = in.designPos.x, oy = in.designPos.y;
    const int32_t dw = in.designSize.cx, dh = in.designSize.cy;
    const int32_t pdw = in.parentDesignSize.cx, pdh = in.parentDesignSize.cy;
    const double pw = in.parentSize.cx, ph = in.parentSize.cy;
    const bool left = in.bind[0] != 0, top = in.bind[1] != 0;
    const bool right = in.bind[2] != 0, bottom = in.bind[3] != 0;
    // Integer sums and differences wrap in 32 bits; each bracket is then scaled in double
    // precision and truncated.
    auto scaled = [t](int32_t v) { return static_cast<double>(v) * t; };

    // Vertical first: the height decides before the width is computed.
    int32_t upper, lower;
    if (bottom) {
        lower = TruncToInt32(ph - scaled(Sub32(Sub32(pdh, dh), oy)));
        upper = top ? TruncToInt32(scaled(oy)) : TruncToInt32(ph - scaled(Sub32(pdh, oy)));
    } else {
        upper = TruncToInt32(scaled(oy));
        lower = TruncToInt32(scaled(Add32(oy, dh)));
    }
    const int32_t h = Sub32(lower, upper);
    if (h <= 0) return LayoutOutcome::kNoHeight;

    const int32_t x0 = TruncToInt32(scaled(ox));
    int32_t l, r;
    if (!right) {
        l = x0;
        r = TruncToInt32(scaled(Add32(ox, dw)));
    } else {
        r = TruncToInt32(pw - scaled(Sub32(Sub32(pdw, dw), ox)));
        if (left && dw > 0 && dh > 0) {
            l = x0;  // stretches with the container
            if (in.maxr != 0) {
                // The horizontal stretch relative to the vertical one; equal to the limit is
                // not limited.
                const double ratio =
                    (static_cast<double>(Sub32(r, x0)) / dw) / (static_cast<double>(h) / dh);
                if (ratio > static_cast<double>(in.maxr) * 0.01) {
                    const int32_t limited = TruncToInt32(static_cast<double>(in.maxr) * t * 0.01 *
                                                         static_cast<double>(dw));
                    switch (in.halg) {
                        case 1:
                            r = Add32(x0, limited);
                            break;
                        case 2:
                            l = Sub32(r, limited);
                            break;
                        default:  // centred in the stretched span
                            l = Add32(x0, Sub32(Sub32(r, limited), x0) / 2);
                            r = Add32(l, limited);
                            break;
                    }
                }
            }
        } else {
            l = TruncToInt32(pw - scaled(Sub32(pdw, ox)));  // moves with the right edge
        }
    }
    const int32_t w = Sub32(r, l);
    if (w <= 0) return LayoutOutcome::kNoWidth;
    *pos = KZPoint{l, upper};
    *size = KZSize{w, h};
    return LayoutOutcome::kPlaced;
}

// ELEM_FIT: a target size (the factors are its ratios to the design size) or, without one,
// factors (the target size is the design size scaled).
KZWord Fit(Handle* self, KZWord a, KZWord b) {
    const double* factors = FromWord<const double>(a);
    const KZSize* requested = FromWord<const KZSize>(b);
    if (!factors && !requested) return 0;
    const ElementData* d = OwnElementData(self);
    double scale[2];
    KZSize target;
    if (requested) {
        target = *requested;
        if (SameSize(target, d->size)) return 1;
        scale[0] = d->designSize.cx != 0 ? Factor(target.cx, d->designSize.cx) : 1.0;
        scale[1] = d->designSize.cy != 0 ? Factor(target.cy, d->designSize.cy) : 1.0;
    } else {
        scale[0] = factors[0];
        scale[1] = factors[1];
        target = KZSize{TruncToInt32(static_cast<double>(d->designSize.cx) * scale[0]),
                        TruncToInt32(static_cast<double>(d->designSize.cy) * scale[1])};
    }
    if (FactorTooSmall(scale[0]) || FactorTooSmall(scale[1]) || target.cx <= 0 || target.cy <= 0) {
        Collapse(self);
        return 1;
    }
    ElementHold hold(self);
    KZInterface(self, FAM_ELEM, ELEM_APPLY_SCALE, AsWord(scale), AsWord(&target));
    KZInterface(self, FAM_ELEM, ELEM_CLIP, 0, 0);
    return 0;
}

namespace {

// The scale step for the element alone: answers whether it changed, so that its children are
// to follow. A frame of its own, apart from the step's recursion through the tree, so that
// each level of the recursion keeps only what it needs on the stack.
__attribute__((noinline)) bool ScaleSelf(Handle* self, const double* scale,
                                         const KZSize* explicitSize) {
    const double sx = scale[0], sy = scale[1];
    // The parent is borrowed and asked three questions; any answer may release it.
    Handle* const parent = OwnElementData(self)->parent;
    ElementHold holdParent(parent);
    const KZPoint base = parent ? Ask<KZPoint>(parent, ELEM_GET_DESIGN_ABS_POS) : KZPoint{0, 0};
    const double t = sx < sy ? sx : sy;  // keeps the design proportions

    KZPoint pos;
    KZSize size;
    if (explicitSize) {
        pos = OwnElementData(self)->pos;
        size = *explicitSize;
    } else {
        LayoutInputs in = {};
        in.t = t;
        if (parent) {
            in.parentDesignSize = Ask<KZSize>(parent, ELEM_GET_DESIGN_SIZE);
            in.parentSize = Ask<KZSize>(parent, ELEM_GET_SIZE);
        }
        const ElementData* d = OwnElementData(self);
        in.designPos = d->designPos;
        in.designSize = d->designSize;
        for (int i = 0; i < 4; ++i) in.bind[i] = d->bind[i];
        in.maxr = d->maxr;
        in.halg = d->halg;
        if (ComputeLayout(in, &pos, &size) != LayoutOutcome::kPlaced) {
            Collapse(self);
            return false;
        }
    }

    const KZPoint cached = AddPoints(base, pos);
    ElementData* d = OwnElementData(self);
    if (SameSize(size, d->size) && SamePoint(cached, d->cachedAbsPos))
        return false;  // children untouched

    InvalidateSelf(self);
    d = OwnElementData(self);
    d->size = size;
    d->pos = pos;
    d->cachedAbsPos = cached;
    Handle* const designed = (d->designSize.cx != 0 && d->designSize.cy != 0) ? self : nullptr;
    VisitAttached(self, ATT_KIND_PLACED, [scale, designed](Handle* object) {
        KZInterface(object, FAM_BASE, ATT_SCALE, AsWord(scale), AsWord(designed));
    });
    PlaceAttached(self, t, size);
    MarkRedraw(self);
    InvalidateSelf(self);
    return true;
}

}  // namespace

// The scale step: lays the element out at the scale, then every child inside the new size.
KZWord ApplyScale(Handle* self, const double* scale, const KZSize* explicitSize) {
    if (!scale) return 0;
    if (FactorTooSmall(scale[0]) || FactorTooSmall(scale[1])) {
        Collapse(self);
        return 1;
    }
    ElementHold hold(self);
    if (!ScaleSelf(self, scale, explicitSize)) return 1;
    VisitChildren(self, [scale](Handle* child) {
        if (TryBuiltInApplyScale(child, scale)) return;
        KZInterface(child, FAM_ELEM, ELEM_APPLY_SCALE, AsWord(scale), 0);
    });
    return 1;
}

void ComputeRootScale(Handle* self, double scale[2]) {
    Handle* root = self;
    Handle* ancestor = OwnElementData(self)->parent;
    for (uint32_t level = 0; ancestor && level < kMaxAncestors; ++level) {
        root = ancestor;
        ancestor = ParentOf(ancestor);
    }
    const KZSize design = Ask<KZSize>(root, ELEM_GET_DESIGN_SIZE);
    const KZSize size = Ask<KZSize>(root, ELEM_GET_SIZE);
    scale[0] = Factor(size.cx, design.cx);
    scale[1] = Factor(size.cy, design.cy);
}

// ELEM_RESCALE: the element laid out again at the root's current scale.
KZWord Rescale(Handle* self) {
    ElementHold hold(self);
    double scale[2];
    ComputeRootScale(self, scale);
    if (FactorTooSmall(scale[0]) || FactorTooSmall(scale[1])) {
        OwnElementData(self)->size = KZSize{0, 0};  // directly: nothing invalidated or marked
        return 0;
    }
    if (!ApplyScale(self, scale, nullptr)) return 0;
    KZInterface(self, FAM_ELEM, ELEM_CLIP, 0, 0);
    return 1;
}

KZWord MakeRelative(Handle* self) {
    ElementHold hold(self);
    MakeRelativeTree(self, OwnElementData(self));
    return 0;
}
