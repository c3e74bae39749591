// GDI drawing on a device context the canvas is handed (Windows).
#pragma once

#include "painter.h"

namespace kzw {

class GdiPainter : public Painter {
public:
    explicit GdiPainter(HDC dc);
    ~GdiPainter() override;
    void Clip(const KZRect& rect) override;
    void Fill(const KZRect& rect, Colour colour) override;
    void Frame(const KZRect& rect, Colour colour, int32_t width) override;
    void Text(const KZRect& rect, const char* utf8, Colour colour,
              const TextStyle& style) override;
    void Image(const KZRect& rect, const uint32_t* pixels, int32_t width,
               int32_t height) override;

private:
    HDC dc_;
    int saved_;
};

}  // namespace kzw
