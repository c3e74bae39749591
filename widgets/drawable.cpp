/*
 * Implements the shapes that widgets put on a canvas: each keeps a position, colour roles, a text
 * and a look reference, but asks its owner element for size and visibility whenever they are
 * needed. Position messages move the origin and advance a global geometry epoch, which tells
 * canvases that their index is stale. The canvas indexes by DrawableRect and then calls Draw,
 * which computes the same rectangle afresh, clips it and paints according to the shape. Whatever
 * alters the result of DrawableRect must therefore be followed by GeometryChanged.
 */
#include "drawable.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "keyboard.h"
#include "kzui/widgets.h"
#include "widget.h"

namespace kzw {
namespace {

// Starts at 1 because a canvas uses epoch 0 for an index that has to be rebuilt.
uint32_t g_epoch = 1;

KZWord DrawableInit(Handle* self);
KZWord DrawableFinish(Handle* self);
KZWord DrawableCopy(Handle* source, Handle* target);
DrawableData* Own(Handle* self);
KZWord DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

ClassDesc g_drawableDesc = {
    nullptr,               // parent: filled by registration
    0,                     // dataOffset: filled by registration
    0,                     // typeId: filled by registration
    0,                     // flags: filled by registration
    sizeof(DrawableData),  // dataSize
    DrawableInit,          // init
    DrawableFinish,        // finish: the text and the look reference
    DrawableCopy,          // copy: its own text and look reference
    DrawableProc,          // messageProc
    nullptr,               // inheritedProc: filled by registration
};

DrawableData* Own(Handle* self) {
    return static_cast<DrawableData*>(CKZGetObjDataC(&g_drawableDesc, self));
}

KZWord DrawableInit(Handle* self) {
    DrawableData* d = Own(self);
    // Zeroing leaves text and look null and clipped off, so DrawableFinish works even on a
    // drawable that was never filled in.
    if (d) memset(d, 0, sizeof(*d));
    return 1;
}

KZWord DrawableFinish(Handle* self) {
    DrawableData* d = Own(self);
    if (!d) return 0;
    free(d->text);
    d->text = nullptr;
    Handle* look = d->look;
    d->look = nullptr;
    KZRelease(look);
    return 1;
}

// A copy (source given) shares the source's body: nothing is owned twice yet. A body made
// private (source null) was copied byte for byte: it takes a text and a look reference of its
// own. Without memory for the text it has none.
KZWord DrawableCopy(Handle* source, Handle* target) {
    DrawableData* d = Own(target);
    if (!d) return 0;
    if (source) return 1;
    if (d->text) {
        const size_t n = strlen(d->text) + 1;
        char* own = static_cast<char*>(malloc(n));
        if (own) memcpy(own, d->text, n);
        d->text = own;
    }
    // The byte copy duplicated the look pointer without counting it; without this retain, two
    // finishes would give up one reference.
    KZRetain(d->look);
    return 1;
}

// A null payload is ignored, yet the message still counts as handled. Selectors not listed and
// other families go on to the inherited procedure.
KZWord DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    DrawableData* d = family == FAM_BASE ? Own(self) : nullptr;
    if (d) {
        switch (selector) {
            case ATT_OFFSET:
                if (const KZPoint* delta = reinterpret_cast<const KZPoint*>(b)) {
                    d->origin.x += delta->x;
                    d->origin.y += delta->y;
                    GeometryChanged();
                }
                return 0;
            case ATT_GET_POS:
                if (KZPoint* out = reinterpret_cast<KZPoint*>(b))
                    *out = a == 0 ? d->origin : d->relative;
                return 0;
            case ATT_SET_POS:
                // Only origin enters DrawableRect, so a new relative position leaves the epoch
                // alone.
                if (const KZPoint* p = reinterpret_cast<const KZPoint*>(b)) d->relative = *p;
                return 0;
            case ATT_PLACE:
                if (const KZPoint* p = reinterpret_cast<const KZPoint*>(b)) {
                    d->origin = *p;
                    GeometryChanged();
                }
                return 0;
            case ATT_SET_BOUNDS:
                if (const KZRect* r = reinterpret_cast<const KZRect*>(b)) {
                    // Only the corner is taken: the width and height keep coming from the owner.
                    d->origin = KZPoint{r->left, r->top};
                    GeometryChanged();
                }
                return 0;
            case ATT_CLIP:
                if (const KZRect* r = reinterpret_cast<const KZRect*>(b)) {
                    // The clip is applied in Draw and is no part of DrawableRect, so the index
                    // stays valid.
                    d->clip = *r;
                    d->clipped = 1;
                }
                return 0;
            default:
                break;
        }
    }
    return g_drawableDesc.inheritedProc(self, family, selector, a, b);
}

// The check box's square: at most 16 pixels (at the look's scale), centred vertically at the
// left edge.
// n pixels at 96 DPI, at the look's scale.
int32_t Scaled(int32_t n, const Look& look) { return static_cast<int32_t>(n * look.scale + 0.5); }

// At scale 1, a row 30 high gives a side of 16 placed 7 below its top; a row 12 high gives 12 - 2
// * 2 = 8. A row of 4 or less gives side 0, never a negative one.
KZRect Square(const KZRect& r, const Look& look) {
    const int32_t most = Scaled(16, look), gap = Scaled(2, look);
    const int32_t side = std::max<int32_t>(0, std::min<int32_t>(most, r.bottom - r.top - 2 * gap));
    const int32_t top = r.top + (r.bottom - r.top - side) / 2;
    return KZRect{r.left + gap, top, r.left + gap + side, top + side};
}

const Look& BuiltInLook() {
    static const Look look = DefaultLook();
    return look;
}

const Look& LookOfDrawable(const DrawableData* d) {
    const Look* look = LookOf(d->look);
    return look ? *look : BuiltInLook();
}

}  // namespace

uint32_t GeometryEpoch() { return g_epoch; }
// One counter serves all drawables: a single move makes every canvas rebuild its index at its next
// paint, however many moves came before it.
void GeometryChanged() { ++g_epoch; }

int32_t RegisterDrawableClass() {
    return RegisterCKZClass(KZW_TYPE_DRAWABLE, TYPE_ROOT, &g_drawableDesc);
}

DrawableData* Drawable(Handle* drawable) {
    // The data block is found by the descriptor's offset alone: the type is checked first.
    if (!KZIsTypeOf(drawable, KZW_TYPE_DRAWABLE)) return nullptr;
    return static_cast<DrawableData*>(CKZGetObjDataC(&g_drawableDesc, drawable));
}

Handle* CreateDrawable(Handle* owner, Shape shape, Role role, Handle* look) {
    Handle* h = KZCreateObj(KZW_TYPE_DRAWABLE);
    DrawableData* d = Drawable(h);
    if (!d) {
        KZRelease(h);
        return nullptr;
    }
    // The owner is held without a reference, so the pointer must be cleared before the element
    // goes away; DrawableRect and Draw test it for null.
    d->owner = owner;
    d->look = KZRetain(look);
    // The origin is read from the owner once, here; afterwards only the position messages in
    // DrawableProc move it.
    KZInterface(owner, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&d->origin));
    d->shape = shape;
    d->role = role;
    // Defaults for the caller to overwrite, as the button does with ROLE_DEFAULT_FRAME.
    d->frameRole = ROLE_FRAME;
    d->align = ALIGN_LEFT;
    GeometryChanged();
    return h;
}

// Null and empty text are both stored as null. The new copy is made before the old text is freed,
// so a failed allocation keeps the old text, and utf8 may point into it.
bool SetDrawableText(Handle* drawable, const char* utf8) {
    DrawableData* d = Drawable(drawable);
    if (!d) return false;
    char* text = nullptr;
    if (utf8 && *utf8) {
        const size_t n = strlen(utf8) + 1;
        if (!(text = static_cast<char*>(malloc(n)))) return false;
        memcpy(text, utf8, n);
    }
    free(d->text);
    d->text = text;
    return true;
}

// A drawable without an owner gets an empty rectangle, which the canvas leaves out of its cells.
KZRect DrawableRect(Handle* drawable) {
    DrawableData* d = Drawable(drawable);
    if (!d || !d->owner) return KZRect{0, 0, 0, 0};
    KZSize size = {0, 0};
    KZInterface(d->owner, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    const KZRect r = {d->origin.x, d->origin.y, d->origin.x + size.cx, d->origin.y + size.cy};
    const Look& look = LookOfDrawable(d);
    switch (d->shape) {
        case SHAPE_SQUARE:
            return Square(r, look);
        case SHAPE_MARK: {
            const KZRect s = Square(r, look);
            // A square of 16 at scale 1 leaves a mark of 8 by 8. Below 8 the insets would cross,
            // and the max calls make the rectangle empty instead.
            const int32_t inset = Scaled(4, look);
            return KZRect{s.left + inset, s.top + inset, std::max(s.left + inset, s.right - inset),
                          std::max(s.top + inset, s.bottom - inset)};
        }
        case SHAPE_SQUARE_TEXT:
            return KZRect{Square(r, look).right + Scaled(2, look), r.top, r.right, r.bottom};
        default:
            return r;
    }
}

void Draw(Handle* drawable, Painter* painter, const KZRect& paint) {
    DrawableData* d = Drawable(drawable);
    // A drawable outlives its widget while a canvas still holds it; it then draws nothing.
    if (!d || !d->owner || d->hidden) return;
    // Asked at paint time, like hidden above: showing or hiding needs a repaint but no new index.
    if (!KZInterface(d->owner, FAM_ELEM, ELEM_IS_SHOWN, 0, 0)) return;
    const KZRect r = DrawableRect(drawable);
    KZRect area = {std::max(paint.left, r.left), std::max(paint.top, r.top),
                   std::min(paint.right, r.right), std::min(paint.bottom, r.bottom)};
    if (d->clipped) {
        area = KZRect{std::max(area.left, d->clip.left), std::max(area.top, d->clip.top),
                      std::min(area.right, d->clip.right), std::min(area.bottom, d->clip.bottom)};
    }
    if (area.right <= area.left || area.bottom <= area.top) return;
    // Painting is limited to area, but the shapes below are laid out in the full r; otherwise a
    // partial repaint would centre text or draw frames around the damaged piece.
    painter->Clip(area);
    const Look& look = LookOfDrawable(d);
    // A role outside the table falls back to ROLE_TEXT rather than reading past colours.
    const Colour colour = look.colours[d->role >= 0 && d->role < ROLE_COUNT ? d->role : ROLE_TEXT];
    const int32_t frame = static_cast<int32_t>(look.frameWidth * look.scale + 0.5);
    switch (d->shape) {
        case SHAPE_BOX:
        case SHAPE_SQUARE:
            painter->Fill(r, colour);
            painter->Frame(r, look.colours[d->frameRole >= 0 && d->frameRole < ROLE_COUNT
                                               ? d->frameRole
                                               : ROLE_FRAME],
                           frame);
            break;
        case SHAPE_CUSTOM:
            if (const WidgetKind* kind = KindOf(d->owner)) {
                // A kind without a paint function draws nothing for its custom shape.
                if (kind->paint) kind->paint(d->owner, WidgetOf(d->owner), painter, r, look);
            }
            break;
        case SHAPE_MARK:
            painter->Fill(r, colour);
            break;
        case SHAPE_TEXT:
        case SHAPE_SQUARE_TEXT: {
            // Spacing is passed for SHAPE_TEXT only: DrawableRect has already moved
            // SHAPE_SQUARE_TEXT clear of the square.
            const TextStyle style = {look.fontFace,
                                     static_cast<int32_t>(look.fontSize * look.scale + 0.5),
                                     d->align,
                                     d->shape == SHAPE_TEXT
                                         ? static_cast<int32_t>(look.spacing * look.scale + 0.5)
                                         : 0};
            painter->Text(r, d->text, colour, style);
            break;
        }
        default:
            DrawKeyboardPart(drawable, d, painter, r, area, look);
            break;
    }
}

}  // namespace kzw
