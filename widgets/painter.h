// What the canvas draws with: a platform's drawing surface seen through four operations, and
// the pictures (off-screen surfaces) it draws into. Cairo and Pango on the headless platform
// (platform/headless/), GDI on Windows (platform/win32/).
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"
#include "look.h"

namespace kzw {

enum TextAlign : int32_t { ALIGN_LEFT, ALIGN_CENTRE, ALIGN_RIGHT };

struct TextStyle {
    const char* face;  // UTF-8 family name
    int32_t size;      // pixels
    TextAlign align;
    int32_t inset;     // pixels kept clear at the left and right
};

class Painter {
public:
    virtual ~Painter() = default;
    // Limits every later operation to rect (window coordinates) until the next call.
    virtual void Clip(const KZRect& rect) = 0;
    virtual void Fill(const KZRect& rect, Colour colour) = 0;
    // A frame width pixels wide inside rect.
    virtual void Frame(const KZRect& rect, Colour colour, int32_t width) = 0;
    // One line of UTF-8 text centred vertically in rect, clipped to it, with an ellipsis
    // where it does not fit.
    virtual void Text(const KZRect& rect, const char* utf8, Colour colour,
                      const TextStyle& style) = 0;
    // width x height pixels (0xRRGGBB, top row first) scaled to rect.
    virtual void Image(const KZRect& rect, const uint32_t* pixels, int32_t width,
                       int32_t height) = 0;
};

// The text style of a look for a widget: its face, its size at its scale, align, inset.
TextStyle StyleOf(const Look& look, TextAlign align, int32_t inset);

// An off-screen picture of width x height pixels with a painter over it: a Cairo image
// surface (written as PNG) on the headless platform, a DIB section in a memory DC (written as
// BMP) on Windows.
class Picture {
public:
    Picture(int32_t width, int32_t height);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const;
    Painter* painter() const { return painter_; }
    // A device context that paints into the picture: the memory DC on Windows; on the headless
    // platform a key of the picture's own that the canvas recognises.
    KZDC dc() const;
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Colour Pixel(int32_t x, int32_t y) const;
    // Writes the picture, or its top-left width x height part. 0 on failure.
    int32_t Write(const char* path, int32_t width = -1, int32_t height = -1) const;
    // Copies rect of the picture to the same place of dc (Windows); nothing on the headless
    // platform, whose windows have no pixels but the picture's.
    void CopyTo(KZDC dc, const KZRect& rect) const;
    static const char* Extension();

private:
    struct Impl;
    Impl* impl_ = nullptr;
    Painter* painter_ = nullptr;
    int32_t width_, height_;
};

// Pictures bound to windows and device contexts (picture.cpp).
void BindWindowPicture(KZWindow window, Picture* picture);
Picture* WindowPicture(KZWindow window);
// The picture a device context paints into: the picture whose dc() it is, or the picture
// bound to the window the context paints. Null when there is none.
Picture* PictureOfDC(KZDC dc);

// The picture whose own device context the canvas is about to be handed (null: none).
void SetPaintingPicture(Picture* picture);

// Platform: the window a device context paints, or null.
KZWindow WindowOfDC(KZDC dc);
// Platform: a painter straight onto a device context nothing is bound to, drawing rect
// double-buffered (Windows: a memory bitmap of rect, copied once when the painter is
// deleted). Null where the platform cannot (headless: a context without a picture has no
// pixels to draw into).
Painter* DirectPainter(KZDC dc, const KZRect& rect);

void ReleaseDrawingCaches();

}  // namespace kzw
