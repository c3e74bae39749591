// scrl: a scrolling panel, a catalog whose children scroll up and down inside it. The core
// clips a catalog's children to its rectangle, for drawing and hit testing alike, so a child
// partly scrolled away shows its visible part and takes clicks there only. What can scroll is
// the extent of the children (their lowest bottom edge, unscrolled) less the panel's height;
// the offset, in design units, stays within 0 and that. The wheel over it scrolls it by
// `step` a notch (the window helper), a scroll bar `for` it scrolls it and follows it (range:
// what can scroll, page: its height), KZWSetValue sets the offset, and a child that takes the
// focus other than by a click is scrolled into view. Own keys: step.
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "library.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"step", KEY_STEP}};
const char* const kNames[] = {"step"};

// The panels loaded (borrowed: a panel leaves when it goes), for the wheel over their empty
// parts, where the core finds no element to hover.
std::vector<Handle*>& Panels() {
    static std::vector<Handle*> panels;
    return panels;
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (std::find(Panels().begin(), Panels().end(), self) == Panels().end()) Panels().push_back(self);
    AttachDrawable(d, CreateDrawable(self, SHAPE_BOX, ROLE_PANEL, look));
    return true;
}

WidgetData* PanelData(Handle* panel) {
    return KindOf(panel) == &ScrollPanelKind() ? WidgetOf(panel) : nullptr;
}

Handle* ParentOf(Handle* element) {
    Handle* parent = nullptr;
    KZInterface(element, FAM_ELEM, ELEM_GET_PARENT, 0, reinterpret_cast<KZWord>(&parent));
    return parent;
}

// The vertical factor design units are drawn at; a tree never fitted moves by design units.
double ScaleY(Handle* panel) {
    double scale[2] = {1.0, 1.0};
    KZInterface(panel, FAM_ELEM, ELEM_GET_ROOT_SCALE, 0, reinterpret_cast<KZWord>(scale));
    return std::isfinite(scale[1]) && scale[1] > 0.001 && scale[1] < 1000 ? scale[1] : 1.0;
}

KZRect WindowRectOf(Handle* element) {
    KZPoint p = {0, 0};
    KZSize s = {0, 0};
    KZInterface(element, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&p));
    KZInterface(element, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&s));
    return KZRect{p.x, p.y, p.x + s.cx, p.y + s.cy};
}

// The part of the panel its containers leave visible (window coordinates).
KZRect VisibleRect(Handle* panel) {
    KZRect bound = WindowRectOf(panel);
    Handle* up = ParentOf(panel);
    for (int32_t depth = 0; up && depth <= CATA_MAX_DEPTH + 1; ++depth, up = ParentOf(up)) {
        const KZRect r = WindowRectOf(up);
        bound = KZRect{std::max(bound.left, r.left), std::max(bound.top, r.top),
                       std::min(bound.right, r.right), std::min(bound.bottom, r.bottom)};
    }
    if (bound.right < bound.left) bound.right = bound.left;
    if (bound.bottom < bound.top) bound.bottom = bound.top;
    return bound;
}

// The children's clip rectangles are window coordinates taken where they stood: after they
// moved, the panel hands them its rectangle again, cut to its containers' as a fit would.
void Reclip(Handle* panel) {
    KZRect bound = VisibleRect(panel);
    KZInterface(panel, FAM_ELEM, ELEM_CLIP, 0, reinterpret_cast<KZWord>(&bound));
}

}  // namespace

const WidgetKind& ScrollPanelKind() {
    static const WidgetKind kind = {KZW_TYPE_SCROLLPANEL, TYPE_CATA, kKeys, 1, kNames, 1,
                                    Attach, nullptr, nullptr, nullptr, nullptr, nullptr};
    return kind;
}

int32_t ScrollPanelRange(Handle* panel, int32_t* inView) {
    WidgetData* d = PanelData(panel);
    *inView = 1;
    if (!d) return 0;
    KZSize view = {0, 0};
    KZInterface(panel, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&view));
    *inView = std::max(1, view.cy);
    int64_t extent = 0;
    const KZWord n = KZInterface(panel, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < n; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(panel, FAM_CATA, CATA_GET, i, 0));
        if (!child) continue;
        KZPoint pos = {0, 0};
        KZSize size = {0, 0};
        KZInterface(child, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&pos));
        KZInterface(child, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&size));
        extent = std::max<int64_t>(extent, static_cast<int64_t>(pos.y) + d->scroll + size.cy);
    }
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(0, extent - view.cy)));
}

int32_t ScrollPanelTo(Handle* panel, int64_t offset) {
    WidgetData* d = PanelData(panel);
    if (!d) return 0;
    int32_t inView = 1;
    const int32_t range = ScrollPanelRange(panel, &inView);
    const int32_t target = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(offset, range)));
    const int32_t delta = target - d->scroll;
    if (delta == 0) return 1;
    d->scroll = target;
    const double sy = ScaleY(panel);
    const int32_t moved = static_cast<int32_t>(delta * sy + (delta > 0 ? 0.5 : -0.5));
    const int32_t count = static_cast<int32_t>(KZInterface(panel, FAM_CATA, CATA_COUNT, 0, 0));
    for (int32_t i = 0; i < count; ++i) {
        Handle* child = reinterpret_cast<Handle*>(KZInterface(panel, FAM_CATA, CATA_GET, i, 0));
        if (!child) continue;
        // The design position moves, so that a later fit keeps the offset; the current one
        // moves by the same distance at the current scale, taking the child's drawables along.
        KZPoint design = {0, 0}, pos = {0, 0};
        KZInterface(child, FAM_ELEM, ELEM_GET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        design.y -= delta;
        KZInterface(child, FAM_ELEM, ELEM_SET_DESIGN_POS, 0, reinterpret_cast<KZWord>(&design));
        KZInterface(child, FAM_ELEM, ELEM_GET_POS, 0, reinterpret_cast<KZWord>(&pos));
        pos.y -= moved;
        KZInterface(child, FAM_ELEM, ELEM_MOVE, 0, reinterpret_cast<KZWord>(&pos));
    }
    Reclip(panel);
    GeometryChanged();
    KZInterface(panel, FAM_ELEM, ELEM_INVALIDATE, 0, 0);
    char what[40];
    snprintf(what, sizeof(what), "scrolled to %d", static_cast<int>(target));
    Trace(panel, what);
    FollowScrolled(panel);
    Tell(panel, KZW_SCROLLED, target);
    return 1;
}

int32_t ScrollPanelBy(Handle* panel, int32_t steps) {
    WidgetData* d = PanelData(panel);
    if (!d) return 0;
    return ScrollPanelTo(panel, d->scroll + static_cast<int64_t>(steps) * d->step);
}

Handle* ScrollerOf(Handle* element) {
    Handle* h = element;
    for (int32_t depth = 0; h && depth <= CATA_MAX_DEPTH + 1; ++depth, h = ParentOf(h)) {
        const WidgetKind* kind = KindOf(h);
        if (kind == &ListKind() || kind == &RowsKind() || kind == &ScrollPanelKind()) return h;
    }
    return nullptr;
}

void ForgetScrollPanel(Handle* panel) {
    Panels().erase(std::remove(Panels().begin(), Panels().end(), panel), Panels().end());
}

Handle* ScrollPanelAt(KZWindow window, const KZPoint& at) {
    Handle* best = nullptr;
    int32_t bestDepth = -1;
    for (Handle* panel : Panels()) {
        Handle* env = reinterpret_cast<Handle*>(KZInterface(panel, FAM_ELEM, ELEM_GET_ENV, 0, 0));
        if (!env || reinterpret_cast<KZWindow>(KZInterface(env, FAM_BASE, ENV_GET_WINDOW, 0, 0)) != window)
            continue;
        // A catalog answers no hit test of its own: its rectangle as its containers show it.
        const KZRect r = VisibleRect(panel);
        if (!KZInterface(panel, FAM_ELEM, ELEM_IS_SHOWN, 0, 0) || at.x < r.left ||
            at.x >= r.right || at.y < r.top || at.y >= r.bottom)
            continue;
        // Panels inside panels: the innermost hit is the one scrolled.
        int32_t depth = 0;
        for (Handle* h = ParentOf(panel); h && depth <= CATA_MAX_DEPTH + 1; h = ParentOf(h)) ++depth;
        if (depth > bestDepth) {
            best = panel;
            bestDepth = depth;
        }
    }
    return best;
}

void RevealInScrollPanels(Handle* element) {
    KZRetain(element);  // scrolling tells callbacks, which may release the tree
    Handle* h = ParentOf(element);
    for (int32_t depth = 0; h && depth <= CATA_MAX_DEPTH + 1; ++depth, h = ParentOf(h)) {
        WidgetData* d = PanelData(h);
        if (!d) continue;
        const KZRect e = WindowRectOf(element), p = WindowRectOf(h);
        // Below: its bottom edge comes up to the panel's, unless that would take its top out.
        int32_t pixels = 0;
        if (e.top < p.top) pixels = e.top - p.top;
        else if (e.bottom > p.bottom) pixels = std::min(e.bottom - p.bottom, e.top - p.top);
        if (pixels == 0) continue;
        const double units = pixels / ScaleY(h);
        KZRetain(h);
        ScrollPanelTo(h, d->scroll + static_cast<int64_t>(pixels < 0 ? floor(units) : ceil(units)));
        KZRelease(h);
    }
    KZRelease(element);
}

}  // namespace kzw
