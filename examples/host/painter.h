// What the canvas draws with: a platform's drawing surface seen through four operations.
// Cairo image surfaces on the headless platform, GDI device contexts on Windows.
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"
#include "look.h"

namespace kzsample {

enum TextAlign : int32_t { ALIGN_LEFT, ALIGN_CENTRE };

class Painter {
public:
    virtual ~Painter() = default;
    // Limits every later operation to rect (window coordinates) until the next call.
    virtual void Clip(const KZRect& rect) = 0;
    virtual void Fill(const KZRect& rect, Colour colour) = 0;
    virtual void Frame(const KZRect& rect, Colour colour) = 0;
    virtual void Text(const KZRect& rect, const char* utf8, Colour colour, int32_t size,
                      TextAlign align) = 0;
};

// Makes the canvas draw with painter whenever it is handed dc, or a device context of window
// (headless platform: the window BeginPaint gave it for). A null painter unbinds. Borrowed:
// the caller unbinds before destroying the painter.
void BindPainter(KZDC dc, Painter* painter);
void BindWindowPainter(KZWindow window, Painter* painter);

// The painter bound to window, or null.
Painter* WindowPainter(KZWindow window);
// The painter of a device context that nothing is bound to, from the platform's painter file:
// on Windows one made for it (*owned then holds it, for the caller to delete); on the headless
// platform the one bound to the window the context paints.
Painter* UnboundPainter(KZDC dc, Painter** owned);

// Draws into a painter that lives for the call (GDI on Windows); null when nothing is bound.
class PainterScope {
public:
    explicit PainterScope(KZDC dc);
    ~PainterScope();
    Painter* get() const { return painter_; }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

private:
    Painter* painter_ = nullptr;
    Painter* owned_ = nullptr;
};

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
    KZDC dc() const;  // Windows: the memory DC; headless: null (bind the painter to a window)
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    Colour Pixel(int32_t x, int32_t y) const;
    // Writes the picture, or its top-left width x height part; PNG or BMP as above. 0 on failure.
    int32_t Write(const char* path, int32_t width = -1, int32_t height = -1) const;
    // Copies a window's client area into the picture (Windows: BitBlt from the window's DC).
    int32_t Capture(KZWindow window);
    const char* Extension() const;

private:
    struct Impl;
    Impl* impl_ = nullptr;
    Painter* painter_ = nullptr;
    int32_t width_, height_;
};

// Frees what the drawing library keeps for the process (font caches); for programs to call
// once, after their last picture, so that leak checkers see only real leaks.
void ReleaseDrawingCaches();

}  // namespace kzsample
