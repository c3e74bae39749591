// Which picture a paint goes to: pictures are found by their own device context, or by the
// window a device context paints when a picture is bound to that window.
#include <map>

#include "painter.h"

namespace kzw {

TextStyle StyleOf(const Look& look, TextAlign align, int32_t inset) {
    return TextStyle{look.fontFace, static_cast<int32_t>(look.fontSize * look.scale + 0.5), align,
                     inset};
}

namespace {

std::map<KZWindow, Picture*>& Bindings() {
    static std::map<KZWindow, Picture*> bindings;
    return bindings;
}

// The picture KZWPaintPicture paints into, for the length of that call.
Picture* g_painting = nullptr;

}  // namespace

void SetPaintingPicture(Picture* picture) { g_painting = picture; }

void BindWindowPicture(KZWindow window, Picture* picture) {
    auto& bindings = Bindings();
    if (window) {
        if (picture) bindings[window] = picture;
        else bindings.erase(window);
        return;
    }
    // No window: forget every binding of picture (it is going away).
    for (auto it = bindings.begin(); it != bindings.end();) {
        if (it->second == picture) it = bindings.erase(it);
        else ++it;
    }
}

Picture* WindowPicture(KZWindow window) {
    auto it = Bindings().find(window);
    return it == Bindings().end() ? nullptr : it->second;
}

Picture* PictureOfDC(KZDC dc) {
    if (!dc) return nullptr;
    if (g_painting && g_painting->dc() == dc) return g_painting;
    for (const auto& binding : Bindings()) {
        if (binding.second->dc() == dc) return binding.second;
    }
    return WindowPicture(WindowOfDC(dc));
}

}  // namespace kzw
