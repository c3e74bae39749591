/*
 * Carries out the painter operations with GDI and backs Picture with a 32-bit DIB section selected
 * into a memory DC. GdiPainter saves the DC state when made and restores it when destroyed, so it
 * must go before its DC does. Drawing reaches the bitmap through the DC, while Pixel and Write
 * read the same memory directly, after a GdiFlush.
 */
#include "painter_gdi.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "path.h"

namespace kzsample {
namespace {

COLORREF Ref(Colour c) { return RGB(c.r, c.g, c.b); }
RECT ToRect(const KZRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The device context is the caller's: every change made to it is undone by RestoreDC.
GdiPainter::GdiPainter(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
GdiPainter::~GdiPainter() { RestoreDC(dc_, saved_); }

void GdiPainter::Clip(const KZRect& r) {
    HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    // GDI keeps its own copy of the region, so ours can be deleted at once. The new region
    // replaces the earlier clip.
    SelectClipRgn(dc_, region);
    DeleteObject(region);
}

void GdiPainter::Fill(const KZRect& r, Colour c) {
    HBRUSH brush = CreateSolidBrush(Ref(c));
    RECT rect = ToRect(r);
    FillRect(dc_, &rect, brush);
    DeleteObject(brush);
}

void GdiPainter::Frame(const KZRect& r, Colour c) {
    HBRUSH brush = CreateSolidBrush(Ref(c));
    RECT rect = ToRect(r);
    FrameRect(dc_, &rect, brush);
    DeleteObject(brush);
}

void GdiPainter::Text(const KZRect& r, const char* utf8, Colour c, int32_t size, TextAlign align) {
    if (!utf8 || !*utf8) return;
    const std::basic_string<KZWChar> text = Widen(utf8);
    // A negative height asks for the character height; a positive one would be taken as the cell
    // height, which includes internal leading.
    HFONT font = CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, L"Tahoma");
    // The previous font is kept so it can be selected back: a font must not be deleted while a DC
    // uses it.
    HGDIOBJ old = SelectObject(dc_, font);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, Ref(c));
    RECT rect = ToRect(r);
    if (align == ALIGN_LEFT) rect.left += 4;
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX draws "&" as it stands
    // instead of underlining the next letter.
    DrawTextW(
        dc_, text.c_str(), static_cast<int>(text.size()), &rect,
        (align == ALIGN_CENTRE ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc_, old);
    DeleteObject(font);
}

struct Picture::Impl {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;  // top-down rows of 0x00RRGGBB
};

Picture::Picture(int32_t width, int32_t height) : width_(width), height_(height) {
    impl_ = new Impl;
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so row y starts at bits + y * width.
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
    // Fills the picture with white. The unused top byte of each pixel is set too, which Pixel
    // drops by its casts.
    memset(bits, 0xff, static_cast<size_t>(width) * height * 4);
    painter_ = new GdiPainter(impl_->dc);
}

// The painter restores the DC state first, then the original bitmap is selected back, so that
// neither the DC nor our bitmap is deleted while the two are still joined.
Picture::~Picture() {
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
const char* Picture::Extension() const { return ".bmp"; }

Colour Picture::Pixel(int32_t x, int32_t y) const {
    if (!ok() || x < 0 || y < 0 || x >= width_ || y >= height_) return Colour{0, 0, 0};
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so the pitch is width_: in a picture 100 wide, (5, 2)
    // is element 205.
    const uint32_t px = impl_->bits[static_cast<size_t>(y) * width_ + x];
    return Colour{static_cast<uint8_t>(px >> 16), static_cast<uint8_t>(px >> 8),
                  static_cast<uint8_t>(px)};
}

int32_t Picture::Write(const char* path, int32_t width, int32_t height) const {
    if (!ok()) return 0;
    if (width < 0 || width > width_) width = width_;
    if (height < 0 || height > height_) height = height_;
    GdiFlush();
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    const uint32_t imageSize = static_cast<uint32_t>(width) * height * 4;
    BITMAPFILEHEADER file;
    memset(&file, 0, sizeof(file));
    file.bfType = 0x4D42;
    // The pixels follow both headers directly. A 10 x 10 part has 400 bytes of them, and bfSize is
    // the headers plus 400.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    BITMAPINFOHEADER header;
    memset(&header, 0, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = width;
    // Negative again, to match the top-down order in which the rows are written.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = imageSize;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&header, sizeof(header), 1, f) == 1;
    for (int32_t y = 0; ok && y < height; ++y) {
        const size_t row = static_cast<size_t>(width) * 4;
        // Steps through memory by the full width_ but writes only width pixels, which cuts out the
        // top-left part. The first short write ends the loop.
        ok = fwrite(impl_->bits + static_cast<size_t>(y) * width_, 1, row, f) == row;
    }
    // The file is closed even after a failed write, and the result of fclose counts because
    // buffered data may fail only then.
    return fclose(f) == 0 && ok ? 1 : 0;
}

void ReleaseDrawingCaches() {}

// The returned pointer and *owned are the same object, which the caller deletes while dc is still
// valid. For a null dc, *owned stays untouched.
Painter* UnboundPainter(KZDC dc, Painter** owned) {
    if (!dc) return nullptr;
    *owned = new GdiPainter(dc);
    return *owned;
}

int32_t Picture::Capture(KZWindow window) {
    if (!ok()) return 0;
    HDC source = GetDC(window);
    if (!source) return 0;
    const BOOL done = BitBlt(impl_->dc, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
    ReleaseDC(window, source);
    // Makes sure the copy has reached the bitmap memory before anything reads bits.
    GdiFlush();
    return done ? 1 : 0;
}

}  // namespace kzsample
