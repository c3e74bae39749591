/*
 * Implements the object the canvas paints: a class descriptor for the library, a message handler
 * that edits the position and clip in DrawableData, and functions that turn this state into
 * rectangles and painter calls. CreateDrawable ties a drawable to an owner element and takes its
 * first origin from it; later moves arrive as FAM_BASE messages. Draw gets its rectangle from
 * DrawableRect, which joins the stored origin with the size the owner reports at that moment. The
 * class must be registered first, because registration fills the descriptor fields that the data
 * lookup and the inherited call rely on.
 */
#include "drawable.h"

#include <string.h>

#include <algorithm>

#include "sample_host.h"

namespace kzsample {
namespace {

KZWord DrawableInit(Handle* self);
KZWord DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b);

ClassDesc g_drawableDesc = {
    nullptr,               // parent: filled by registration
    0,                     // dataOffset: filled by registration
    0,                     // typeId: filled by registration
    0,                     // flags: filled by registration
    sizeof(DrawableData),  // dataSize
    DrawableInit,          // init
    nullptr,               // finish: nothing owned
    nullptr,               // copy: plain data, copied as it stands
    DrawableProc,          // messageProc
    nullptr,               // inheritedProc: filled by registration
};

KZWord DrawableInit(Handle* self) {
    DrawableData* d = Drawable(self);
    // Zeroing leaves owner null, so the drawable has an empty rectangle and draws nothing until
    // CreateDrawable gives it an owner.
    if (d) memset(d, 0, sizeof(*d));
    return 1;
}

// Messages outside FAM_BASE leave d null and go straight to the inherited handler. A selector
// handled here answers 0 even when b is null; the state is then left as it was.
KZWord DrawableProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    DrawableData* d = family == FAM_BASE ? Drawable(self) : nullptr;
    if (d) {
        switch (selector) {
            // Relative move: an origin of (10, 20) and a delta of (5, -3) give (15, 17).
            case ATT_OFFSET:
                if (const KZPoint* delta = reinterpret_cast<const KZPoint*>(b)) {
                    d->origin.x += delta->x;
                    d->origin.y += delta->y;
                }
                return 0;
            case ATT_GET_POS:
                if (KZPoint* out = reinterpret_cast<KZPoint*>(b))
                    *out = a == 0 ? d->origin : d->relative;
                return 0;
            // Stores only the relative point. Drawing uses origin, which this message leaves
            // alone.
            case ATT_SET_POS:
                if (const KZPoint* p = reinterpret_cast<const KZPoint*>(b)) d->relative = *p;
                return 0;
            case ATT_PLACE:
                if (const KZPoint* p = reinterpret_cast<const KZPoint*>(b)) d->origin = *p;
                return 0;
            // Takes just the top-left corner; the extent comes from the owner's size in
            // DrawableRect.
            case ATT_SET_BOUNDS:
                if (const KZRect* r = reinterpret_cast<const KZRect*>(b))
                    d->origin = KZPoint{r->left, r->top};
                return 0;
            // A new clip replaces the previous one instead of narrowing it. An empty rectangle
            // makes Draw skip the drawable.
            case ATT_CLIP:
                if (const KZRect* r = reinterpret_cast<const KZRect*>(b)) {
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

// The check box's square: at most 16 pixels, centred vertically at the left edge.
KZRect Square(const KZRect& r) {
    // Two pixels stay free above and below. A height of 24 gives side 16, starting 4 below the
    // top; a height of 12 gives side 8, starting 2 below; a height of 4 or less gives side 0.
    const int32_t side = std::max<int32_t>(0, std::min<int32_t>(16, r.bottom - r.top - 4));
    const int32_t top = r.top + (r.bottom - r.top - side) / 2;
    return KZRect{r.left + 2, top, r.left + 2 + side, top + side};
}

}  // namespace

int32_t RegisterDrawableClass() {
    return RegisterCKZClass(TYPE_DRAWABLE, TYPE_ROOT, &g_drawableDesc);
}

DrawableData* Drawable(Handle* drawable) {
    return static_cast<DrawableData*>(CKZGetObjDataC(&g_drawableDesc, drawable));
}

Handle* CreateDrawable(Handle* owner, Shape shape, Role role) {
    Handle* h = KZCreateObj(TYPE_DRAWABLE);
    DrawableData* d = Drawable(h);
    if (!d) {
        KZRelease(h);
        return nullptr;
    }
    d->owner = owner;
    // The owner writes its absolute position straight into origin, so the drawable starts where
    // its owner stands.
    KZInterface(owner, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&d->origin));
    d->shape = shape;
    d->role = role;
    d->align = ALIGN_LEFT;
    return h;
}

KZRect DrawableRect(Handle* drawable) {
    DrawableData* d = Drawable(drawable);
    if (!d || !d->owner) return KZRect{0, 0, 0, 0};
    KZSize size = {0, 0};
    KZInterface(d->owner, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    const KZRect r = {d->origin.x, d->origin.y, d->origin.x + size.cx, d->origin.y + size.cy};
    switch (d->shape) {
        case SHAPE_SQUARE:
            return Square(r);
        case SHAPE_MARK: {
            KZRect s = Square(r);
            // Insets the square by 4 on each side: 2..18 becomes 6..14. The max keeps right and
            // bottom from falling before left and top when the side is under 8.
            return KZRect{s.left + 4, s.top + 4, std::max(s.left + 4, s.right - 4),
                          std::max(s.top + 4, s.bottom - 4)};
        }
        case SHAPE_SQUARE_TEXT:
            return KZRect{Square(r).right + 2, r.top, r.right, r.bottom};
        default:
            return r;
    }
}

void Draw(Handle* drawable, Painter* painter, const Look& look, const KZRect& paint) {
    DrawableData* d = Drawable(drawable);
    // A drawable outlives its widget while a canvas still holds it; it then draws nothing.
    if (!d || !d->owner || d->hidden) return;
    if (!KZInterface(d->owner, FAM_ELEM, ELEM_IS_SHOWN, 0, 0)) return;
    const KZRect r = DrawableRect(drawable);
    KZRect area = paint;
    // Intersects the two areas: paint 0..100 and clip 40..200 leave 40..100. An empty result
    // returns before the painter is touched.
    if (d->clipped) {
        area = KZRect{std::max(paint.left, d->clip.left), std::max(paint.top, d->clip.top),
                      std::min(paint.right, d->clip.right), std::min(paint.bottom, d->clip.bottom)};
        if (area.right <= area.left || area.bottom <= area.top) return;
    }
    // Set for each drawable, clipped or not, because the painter keeps its last limit until the
    // next Clip call.
    painter->Clip(area);
    // A role outside the enumeration falls back to the text colour, which keeps the index inside
    // the array.
    const Colour colour = look.colours[d->role >= 0 && d->role < ROLE_COUNT ? d->role : ROLE_TEXT];
    switch (d->shape) {
        case SHAPE_BOX:
        case SHAPE_SQUARE:
            painter->Fill(r, colour);
            // The frame lies inside r, so it has to follow the fill or it would be painted over.
            painter->Frame(r, look.colours[ROLE_FRAME]);
            break;
        case SHAPE_MARK:
            painter->Fill(r, colour);
            break;
        case SHAPE_TEXT:
        case SHAPE_SQUARE_TEXT:
            painter->Text(r, d->text, colour, look.fontSize, d->align);
            break;
    }
}

}  // namespace kzsample
