#include "painter_gdi.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "text.h"

namespace kzw {
namespace {

COLORREF Ref(Colour c) { return RGB(c.r, c.g, c.b); }
RECT ToRect(const KZRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The device context is the caller's: every change made to it is undone by RestoreDC.
GdiPainter::GdiPainter(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
GdiPainter::~GdiPainter() { RestoreDC(dc_, saved_); }

void GdiPainter::Clip(const KZRect& r) {
    HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    SelectClipRgn(dc_, region);
    DeleteObject(region);
}

void GdiPainter::Fill(const KZRect& r, Colour c) {
    HBRUSH brush = CreateSolidBrush(Ref(c));
    RECT rect = ToRect(r);
    FillRect(dc_, &rect, brush);
    DeleteObject(brush);
}

void GdiPainter::Frame(const KZRect& r, Colour c, int32_t width) {
    if (width <= 0 || r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(Ref(c));
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    const LONG t = width * 2 > w || width * 2 > h ? (w < h ? w : h) / 2 + 1 : width;
    const RECT bands[4] = {{r.left, r.top, r.right, r.top + t},
                           {r.left, r.bottom - t, r.right, r.bottom},
                           {r.left, r.top, r.left + t, r.bottom},
                           {r.right - t, r.top, r.right, r.bottom}};
    for (const RECT& band : bands) FillRect(dc_, &band, brush);
    DeleteObject(brush);
}

void GdiPainter::Text(const KZRect& r, const char* utf8, Colour c, const TextStyle& style) {
    if (!utf8 || !*utf8) return;
    // UTF-16 for GDI: characters beyond U+FFFF as surrogate pairs, which DrawTextW draws whole.
    const std::basic_string<KZWChar> text = Widen(utf8);
    const std::basic_string<KZWChar> face = Widen(style.face ? style.face : "Tahoma");
    HFONT font = CreateFontW(-style.size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, face.c_str());
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, Ref(c));
    RECT rect = ToRect(r);
    rect.left += style.inset;
    rect.right -= style.inset;
    const UINT align = style.align == ALIGN_CENTRE  ? DT_CENTER
                       : style.align == ALIGN_RIGHT ? DT_RIGHT
                                                    : DT_LEFT;
    if (rect.right > rect.left)
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rect,
                  align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc_, old);
    DeleteObject(font);
}

void GdiPainter::Image(const KZRect& r, const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0 || r.right <= r.left || r.bottom <= r.top) return;
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Whole multiples keep every pixel sharp; any other factor is averaged (HALFTONE, which
    // needs the brush origin set after it).
    const bool whole = (r.right - r.left) % width == 0 && (r.bottom - r.top) % height == 0;
    SetStretchBltMode(dc_, whole ? COLORONCOLOR : HALFTONE);
    if (!whole) SetBrushOrgEx(dc_, 0, 0, nullptr);
    StretchDIBits(dc_, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, width, height,
                  pixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

struct Picture::Impl {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;  // top-down rows of 0x00RRGGBB
};

Picture::Picture(int32_t width, int32_t height) : width_(width), height_(height) {
    impl_ = new Impl;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    impl_->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!impl_->bitmap) return;
    impl_->bits = static_cast<uint32_t*>(bits);
    impl_->dc = CreateCompatibleDC(nullptr);
    impl_->old = SelectObject(impl_->dc, impl_->bitmap);
    memset(bits, 0xff, static_cast<size_t>(width) * height * 4);
    painter_ = new GdiPainter(impl_->dc);
}

Picture::~Picture() {
    BindWindowPicture(nullptr, this);  // forgets every binding of this picture
    delete painter_;
    if (impl_->dc) {
        SelectObject(impl_->dc, impl_->old);
        DeleteDC(impl_->dc);
    }
    if (impl_->bitmap) DeleteObject(impl_->bitmap);
    delete impl_;
}

bool Picture::ok() const { return painter_ != nullptr; }
KZDC Picture::dc() const { return impl_->dc; }
const char* Picture::Extension() { return ".bmp"; }

Colour Picture::Pixel(int32_t x, int32_t y) const {
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return Colour{0, 0, 0};
    GdiFlush();
    const uint32_t px = impl_->bits[static_cast<size_t>(y) * width_ + x];
    return Colour{static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8),
                  static_cast<uint8_t>(px)};
}

int32_t Picture::Write(const char* path, int32_t width, int32_t height) const {
    if (!ok() || !path) return 0;
    if (width < 0 || width > width_) width = width_;
    if (height < 0 || height > height_) height = height_;
    if (width == 0 || height == 0) return 0;
    GdiFlush();
    FILE* f = OpenWide(Widen(path).c_str(), "wb");
    if (!f) return 0;
    const uint32_t imageSize = static_cast<uint32_t>(width) * height * 4;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof(file));
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = imageSize;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&header, sizeof(header), 1, f) == 1;
    for (int32_t y = 0; ok && y < height; ++y) {
        const size_t row = static_cast<size_t>(width) * 4;
        ok = fwrite(impl_->bits + static_cast<size_t>(y) * width_, 1, row, f) == row;
    }
    return fclose(f) == 0 && ok ? 1 : 0;
}

void ReleaseDrawingCaches() {}

void Picture::CopyTo(KZDC dc, const KZRect& r) const {
    if (!ok() || !dc || dc == impl_->dc) return;
    GdiFlush();
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, impl_->dc, r.left, r.top,
           SRCCOPY);
}

KZWindow WindowOfDC(KZDC dc) { return dc ? WindowFromDC(dc) : nullptr; }

namespace {

// Paints rect into a memory bitmap of its size, shifted so that the painter's window
// coordinates land in it, and copies it to the device context once, when deleted: a window
// of the host's never shows a half-drawn frame.
class BufferedPainter : public Painter {
public:
    BufferedPainter(HDC target, const KZRect& rect) : target_(target), rect_(rect) {
        const int w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (w <= 0 || h <= 0) return;
        memory_ = CreateCompatibleDC(target);
        bitmap_ = CreateCompatibleBitmap(target, w, h);
        if (!memory_ || !bitmap_) return;
        old_ = SelectObject(memory_, bitmap_);
        SetViewportOrgEx(memory_, -rect.left, -rect.top, nullptr);
        inner_ = new GdiPainter(memory_);
    }
    ~BufferedPainter() override {
        if (inner_) {
            delete inner_;
            SetViewportOrgEx(memory_, 0, 0, nullptr);
            BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left,
                   rect_.bottom - rect_.top, memory_, 0, 0, SRCCOPY);
        }
        if (old_) SelectObject(memory_, old_);
        if (bitmap_) DeleteObject(bitmap_);
        if (memory_) DeleteDC(memory_);
    }
    bool ok() const { return inner_ != nullptr; }
    // Clip regions are in device units: shifted as the viewport is.
    void Clip(const KZRect& r) override {
        inner_->Clip(KZRect{r.left - rect_.left, r.top - rect_.top, r.right - rect_.left,
                            r.bottom - rect_.top});
    }
    void Fill(const KZRect& r, Colour c) override { inner_->Fill(r, c); }
    void Frame(const KZRect& r, Colour c, int32_t w) override { inner_->Frame(r, c, w); }
    void Text(const KZRect& r, const char* t, Colour c, const TextStyle& s) override {
        inner_->Text(r, t, c, s);
    }
    void Image(const KZRect& r, const uint32_t* p, int32_t w, int32_t h) override {
        inner_->Image(r, p, w, h);
    }

private:
    HDC target_;
    KZRect rect_;
    HDC memory_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    GdiPainter* inner_ = nullptr;
};

}  // namespace

Painter* DirectPainter(KZDC dc, const KZRect& rect) {
    if (!dc) return nullptr;
    BufferedPainter* p = new BufferedPainter(dc, rect);
    if (!p->ok()) {
        delete p;
        return nullptr;
    }
    return p;
}

}  // namespace kzw
