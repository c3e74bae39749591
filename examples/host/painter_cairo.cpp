// Cairo drawing for the headless platform: every picture is an RGB image surface.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <string.h>

#include "kzui/headless.h"
#include "painter.h"

namespace kzsample {
namespace {

// Borrows its cairo_t: Picture creates the context and destroys it after deleting the painter.
class CairoPainter : public Painter {
public:
    explicit CairoPainter(cairo_t* cr) : cr_(cr) {}
    void Clip(const KZRect& r) override {
        // cairo_clip can only narrow the clip in force, so the old one is dropped first; otherwise
        // the area would shrink from call to call.
        cairo_reset_clip(cr_);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
    }
    void Fill(const KZRect& r, Colour c) override {
        SetColour(c);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr_);
    }
    void Frame(const KZRect& r, Colour c) override {
        // Below one pixel, the width or height passed on for the outline would be negative.
        if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
        SetColour(c);
        // A one-pixel line inside the rectangle, on pixel centres.
        cairo_set_line_width(cr_, 1.0);
        // For a rectangle from 0 to 10 the path runs from 0.5 to 9.5, so the line covers pixels 0
        // and 9.
        cairo_rectangle(cr_, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
        cairo_stroke(cr_);
    }
    void Text(const KZRect& r, const char* utf8, Colour c, int32_t size, TextAlign align) override {
        if (!utf8 || !*utf8) return;
        // Save and restore bracket the extra clip to r, so the area set by Clip is back in force
        // for the next operation.
        cairo_save(cr_);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
        SetColour(c);
        cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t ext;
        cairo_text_extents(cr_, utf8, &ext);
        cairo_font_extents_t font;
        cairo_font_extents(cr_, &font);
        const double x =
            align == ALIGN_CENTRE ? r.left + (r.right - r.left - ext.x_advance) / 2 : r.left + 4;
        // Cairo places text by its baseline. With a height of 24, ascent 13 and descent 3, the
        // baseline is (24 - 16) / 2 + 13 = 17 below the top.
        const double y =
            r.top + (r.bottom - r.top - (font.ascent + font.descent)) / 2 + font.ascent;
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, utf8);
        cairo_restore(cr_);
    }

private:
    void SetColour(Colour c) { cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
    cairo_t* cr_;
};

}  // namespace

struct Picture::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

Picture::Picture(int32_t width, int32_t height) : width_(width), height_(height) {
    impl_ = new Impl;
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Returning here leaves cr and painter_ null, which is what ok() reports and the destructor
    // allows for.
    if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) return;
    impl_->cr = cairo_create(impl_->surface);
    // Crisp rectangles: the pictures are compared pixel by pixel.
    cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(impl_->cr, 1, 1, 1);
    cairo_paint(impl_->cr);
    painter_ = new CairoPainter(impl_->cr);
}

// The painter goes first because it draws through cr, and cr goes before the surface it targets.
Picture::~Picture() {
    delete painter_;
    if (impl_->cr) cairo_destroy(impl_->cr);
    if (impl_->surface) cairo_surface_destroy(impl_->surface);
    delete impl_;
}

bool Picture::ok() const { return painter_ != nullptr; }
KZDC Picture::dc() const { return nullptr; }
const char* Picture::Extension() const { return ".png"; }

Colour Picture::Pixel(int32_t x, int32_t y) const {
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return Colour{0, 0, 0};
    // Finishes pending drawing before the pixel memory is read directly.
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    uint32_t px;
    // Rows are found by stride, since Cairo may pad them beyond width * 4 bytes. The native 32-bit
    // value holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    memcpy(&px, data + y * stride + x * 4, 4);
    return Colour{static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8),
                  static_cast<uint8_t>(px)};
}

int32_t Picture::Write(const char* path, int32_t width, int32_t height) const {
    if (!ok()) return 0;
    // A negative or too large size means the full one: with a picture 200 wide, both -1 and 300
    // become 200.
    if (width < 0 || width > width_) width = width_;
    if (height < 0 || height > height_) height = height_;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(part);
    cairo_set_source_surface(cr, impl_->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool done = cairo_surface_write_to_png(part, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(part);
    return done ? 1 : 0;
}

// Cairo's caches hold Fontconfig objects, so they are released before FcFini shuts Fontconfig
// down.
void ReleaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

// The answer is a borrowed binding; the second argument is left alone, so PainterScope deletes
// nothing.
Painter* UnboundPainter(KZDC dc, Painter**) { return WindowPainter(KZHDCWindow(dc)); }

// The headless platform keeps no pixels: the picture painted through the window's binding is
// the window's content already.
int32_t Picture::Capture(KZWindow) { return ok() ? 1 : 0; }

}  // namespace kzsample
