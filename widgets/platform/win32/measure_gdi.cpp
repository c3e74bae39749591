// The width of text as the GDI painter draws it: the same font, measured on a memory DC.
#include <string>

#include "platform/keyboard_platform.h"
#include "text.h"

namespace kzw {

int32_t PlatTextWidth64(const char* utf8, size_t length, const TextStyle& style) {
    if (!utf8 || length == 0) return 0;
    const std::basic_string<KZWChar> text = Widen(std::string(utf8, length));
    const std::basic_string<KZWChar> face = Widen(style.face ? style.face : "Tahoma");
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    HFONT font = CreateFontW(-style.size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, face.c_str());
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return static_cast<int32_t>(size.cx) * 64;
}

}  // namespace kzw
