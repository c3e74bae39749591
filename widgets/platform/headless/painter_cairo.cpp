// Cairo drawing for the headless platform: every picture is an RGB image surface, text is
// laid out by Pango (its font fallback covers characters the face lacks).
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <string.h>

#include <string>

#include "kzui/headless.h"
#include "painter.h"
#include "text.h"

namespace kzw {
namespace {

// The library's own font map, made at the first text and let go by ReleaseDrawingCaches: with
// it gone, no font of Pango's holds a Cairo face, and the process caches can be reset.
PangoFontMap* g_fontMap = nullptr;

PangoFontMap* FontMap() {
    if (!g_fontMap) {
        // Fontconfig set up on this thread first, so that the font map has nothing left to set
        // up on a thread of its own.
        FcInit();
        g_fontMap = pango_cairo_font_map_new();
    }
    return g_fontMap;
}

class CairoPainter : public Painter {
public:
    explicit CairoPainter(cairo_t* cr) : cr_(cr) {}
    void Clip(const KZRect& r) override {
        cairo_reset_clip(cr_);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
    }
    void Fill(const KZRect& r, Colour c) override {
        if (r.right <= r.left || r.bottom <= r.top) return;
        SetColour(c);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr_);
    }
    void Frame(const KZRect& r, Colour c, int32_t width) override {
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (width <= 0 || w < 1 || h < 1) return;
        SetColour(c);
        // Four bands inside the rectangle: whole pixels, as GDI's frames are.
        const int32_t t = width * 2 > w || width * 2 > h ? (w < h ? w : h) / 2 + 1 : width;
        cairo_rectangle(cr_, r.left, r.top, w, t);
        cairo_rectangle(cr_, r.left, r.bottom - t, w, t);
        cairo_rectangle(cr_, r.left, r.top, t, h);
        cairo_rectangle(cr_, r.right - t, r.top, t, h);
        cairo_fill(cr_);
    }
    void Text(const KZRect& r, const char* utf8, Colour c, const TextStyle& style) override {
        if (!utf8 || !*utf8) return;
        const int32_t width = r.right - r.left - 2 * style.inset;
        if (width <= 0 || r.bottom <= r.top) return;
        // Pango takes well-formed UTF-8 only: what is not becomes U+FFFD.
        const std::string text = ValidText(utf8) ? std::string(utf8) : Narrow(Widen(utf8).c_str());
        cairo_save(cr_);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
        SetColour(c);
        PangoContext* context = pango_font_map_create_context(FontMap());
        pango_cairo_update_context(cr_, context);
        PangoLayout* layout = pango_layout_new(context);
        g_object_unref(context);  // the layout holds it
        PangoFontDescription* font = pango_font_description_from_string(style.face);
        pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, style.align == ALIGN_CENTRE  ? PANGO_ALIGN_CENTER
                                           : style.align == ALIGN_RIGHT ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout, text.c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        cairo_move_to(cr_, r.left + style.inset, r.top + (r.bottom - r.top - h) / 2);
        pango_cairo_show_layout(cr_, layout);
        g_object_unref(layout);
        cairo_restore(cr_);
    }

    void Image(const KZRect& r, const uint32_t* pixels, int32_t width, int32_t height) override {
        if (!pixels || width <= 0 || height <= 0 || r.right <= r.left || r.bottom <= r.top)
            return;
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
        if (stride != width * 4) return;
        // Cairo reads the pixels where they are: RGB24 is 0x00RRGGBB in a 32-bit word.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_RGB24,
            width, height, stride);
        cairo_save(cr_);
        cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr_);
        cairo_translate(cr_, r.left, r.top);
        cairo_scale(cr_, static_cast<double>(r.right - r.left) / width,
                    static_cast<double>(r.bottom - r.top) / height);
        cairo_set_source_surface(cr_, image, 0, 0);
        // Whole multiples (a picture drawn at twice its size at 192 DPI) keep every pixel
        // sharp; any other factor is interpolated, the edges padded rather than faded.
        const bool whole = (r.right - r.left) % width == 0 && (r.bottom - r.top) % height == 0;
        cairo_pattern_set_filter(cairo_get_source(cr_), whole ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_paint(cr_);
        cairo_restore(cr_);
        cairo_surface_destroy(image);
    }

private:
    void SetColour(Colour c) { cairo_set_source_rgb(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
    cairo_t* cr_;
};

}  // namespace

// The same font map for what measures text (measure_pango.cpp), so that it is let go with it.
PangoFontMap* PainterFontMap() { return FontMap(); }

struct Picture::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

Picture::Picture(int32_t width, int32_t height) : width_(width), height_(height) {
    impl_ = new Impl;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(impl_->surface) != CAIRO_STATUS_SUCCESS) return;
    impl_->cr = cairo_create(impl_->surface);
    // Crisp rectangles: the pictures are compared pixel by pixel.
    cairo_set_antialias(impl_->cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(impl_->cr, 1, 1, 1);
    cairo_paint(impl_->cr);
    painter_ = new CairoPainter(impl_->cr);
}

Picture::~Picture() {
    BindWindowPicture(nullptr, this);  // forgets every binding of this picture
    delete painter_;
    if (impl_->cr) cairo_destroy(impl_->cr);
    if (impl_->surface) cairo_surface_destroy(impl_->surface);
    delete impl_;
}

bool Picture::ok() const { return painter_ != nullptr; }
// The headless platform's device contexts are its own: a picture's is its Impl's address,
// which no platform context can have.
KZDC Picture::dc() const { return reinterpret_cast<KZDC>(impl_); }
const char* Picture::Extension() { return ".png"; }
void Picture::CopyTo(KZDC, const KZRect&) const {}

Colour Picture::Pixel(int32_t x, int32_t y) const {
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return Colour{0, 0, 0};
    cairo_surface_flush(impl_->surface);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    uint32_t px;
    memcpy(&px, data + y * stride + x * 4, 4);
    return Colour{static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8),
                  static_cast<uint8_t>(px)};
}

int32_t Picture::Write(const char* path, int32_t width, int32_t height) const {
    if (!ok() || !path) return 0;
    if (width < 0 || width > width_) width = width_;
    if (height < 0 || height > height_) height = height_;
    if (width == 0 || height == 0) return 0;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(part);
    cairo_set_source_surface(cr, impl_->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    const bool done = cairo_surface_write_to_png(part, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(part);
    return done ? 1 : 0;
}

// The font map is let go, which frees its fonts and their Cairo faces; then Cairo's and
// fontconfig's caches for the process. Pango's font loading runs on a thread of its own that
// holds the map until it ends: the caches are reset once the map is gone (waited for, a second
// at most; a map still held then leaves them as they are, since resetting them under a live
// font fails their assertions).
void ReleaseDrawingCaches() {
    if (g_fontMap) {
        GWeakRef gone;
        g_weak_ref_init(&gone, g_fontMap);
        g_object_unref(g_fontMap);
        g_fontMap = nullptr;
        bool alive = true;
        for (int i = 0; i < 1000 && alive; ++i) {
            GObject* held = static_cast<GObject*>(g_weak_ref_get(&gone));
            alive = held != nullptr;
            if (held) {
                g_object_unref(held);
                g_usleep(1000);
            }
        }
        g_weak_ref_clear(&gone);
        if (alive) return;
    }
    // Cairo's own caches stay: its reset is a debugging aid that aborts the process when any
    // font face is still alive, which Pango's caches may briefly keep after the map goes.
    // What it keeps is still reachable from Cairo's statics, not a leak a checker reports.
    FcFini();
}

KZWindow WindowOfDC(KZDC dc) { return KZHDCWindow(dc); }
Painter* DirectPainter(KZDC, const KZRect&) { return nullptr; }

}  // namespace kzw
