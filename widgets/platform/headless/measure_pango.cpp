// The width of text as the Cairo painter lays it out: Pango on an image surface of the same
// format, so that hinting and font options are those of the pictures.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "platform/keyboard_platform.h"
#include "text.h"

namespace kzw {

PangoFontMap* PainterFontMap();  // painter_cairo.cpp

int32_t PlatTextWidth64(const char* utf8, size_t length, const TextStyle& style) {
    if (!utf8 || length == 0) return 0;
    std::string text(utf8, length);
    if (!ValidText(text)) text = Narrow(Widen(text).c_str());
    // The painter's font map, on a context made and freed with each call: nothing outlives it
    // that would keep fonts past KZWReleaseDrawingCaches. Callers keep what they measure.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoContext* context = pango_font_map_create_context(PainterFontMap());
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = pango_layout_new(context);
    g_object_unref(context);  // the layout holds it
    PangoFontDescription* font = pango_font_description_from_string(style.face ? style.face : "Sans");
    pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return static_cast<int32_t>(width / (PANGO_SCALE / 64));
}

}  // namespace kzw
