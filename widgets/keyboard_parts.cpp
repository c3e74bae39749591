// The drawables the keyboard adds to widgets: the focus ring of the focused widget and the
// underline under a text's access key. Both cover their widget's rectangle, so the canvas's
// index finds them wherever the widget is.
#include <math.h>

#include <algorithm>

#include <string>

#include "keyboard.h"
#include "platform/keyboard_platform.h"

namespace kzw {
namespace {

int32_t Scaled(int32_t pixels, const Look& look) {
    return static_cast<int32_t>(lround(pixels * look.scale));
}

// Bytes of the UTF-8 sequence that begins with c.
size_t SequenceLength(unsigned char c) {
    return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

void DrawAccessLine(DrawableData* d, Painter* painter, const Look& look) {
    WidgetData* w = WidgetOf(d->owner);
    if (!w || !w->text) return;
    int32_t index = -1;
    if (!AccessKeyOf(w->text, &index) || index < 0) return;
    // Where the widget's text is drawn, as Draw lays it out.
    Handle* textDrawable = nullptr;
    for (int32_t i = 0; i < w->count; ++i) {
        DrawableData* t = Drawable(w->drawables[i]);
        if (t && (t->shape == SHAPE_TEXT || t->shape == SHAPE_SQUARE_TEXT)) textDrawable = w->drawables[i];
    }
    DrawableData* t = Drawable(textDrawable);
    if (!t || t->hidden) return;
    const KZRect r = DrawableRect(textDrawable);
    const std::string shown = ShownText(w->text);
    if (static_cast<size_t>(index) >= shown.size()) return;
    const TextStyle style = {look.fontFace, Scaled(look.fontSize, look), t->align,
                             t->shape == SHAPE_TEXT ? Scaled(look.spacing, look) : 0};
    const int32_t total = PlatTextWidth64(shown.data(), shown.size(), style) / 64;
    const int32_t before = PlatTextWidth64(shown.data(), static_cast<size_t>(index), style) / 64;
    const size_t length = SequenceLength(static_cast<unsigned char>(shown[static_cast<size_t>(index)]));
    const int32_t through =
        PlatTextWidth64(shown.data(), std::min(shown.size(), static_cast<size_t>(index) + length), style) / 64;
    const int32_t room = r.right - r.left - 2 * style.inset;
    if (total > room) return;  // shortened with an ellipsis: the key may not be shown
    const int32_t left = style.align == ALIGN_CENTRE  ? r.left + style.inset + (room - total) / 2
                         : style.align == ALIGN_RIGHT ? r.right - style.inset - total
                                                      : r.left + style.inset;
    const int32_t y = (r.top + r.bottom) / 2 + style.size / 2 + 1;
    const int32_t thickness = std::max<int32_t>(1, Scaled(1, look));
    painter->Fill(KZRect{left + before, y, left + through, y + thickness},
                  look.colours[d->role >= 0 && d->role < ROLE_COUNT ? d->role : ROLE_TEXT]);
}

}  // namespace

void DrawKeyboardPart(Handle*, DrawableData* d, Painter* painter, const KZRect& r,
                      const KZRect& area, const Look& look) {
    switch (d->shape) {
        case SHAPE_FOCUS_RING: {
            if (!FocusCuesShown()) break;
            const int32_t inset = Scaled(3, look);
            const KZRect ring = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
            if (ring.right > ring.left && ring.bottom > ring.top)
                painter->Frame(ring, look.colours[ROLE_FOCUS], std::max<int32_t>(1, Scaled(1, look)));
            break;
        }
        case SHAPE_ACCESS_LINE:
            DrawAccessLine(d, painter, look);
            break;
        case SHAPE_FIELD:
            DrawField(d, painter, r, area, look);
            break;
        default:
            break;
    }
}

}  // namespace kzw
