#include <map>

#include "painter.h"
#ifdef _WIN32
#include "painter_gdi.h"
#else
#include "kzui/headless.h"
#endif

namespace kzsample {
namespace {

// Keys are device contexts and windows; both are opaque handles that never collide.
std::map<const void*, Painter*>& Bindings() {
    static std::map<const void*, Painter*> bindings;
    return bindings;
}

void Bind(const void* key, Painter* painter) {
    if (painter) Bindings()[key] = painter;
    else Bindings().erase(key);
}

Painter* Bound(const void* key) {
    auto it = Bindings().find(key);
    return it == Bindings().end() ? nullptr : it->second;
}

}  // namespace

void BindPainter(KZDC dc, Painter* painter) { Bind(dc, painter); }
void BindWindowPainter(KZWindow window, Painter* painter) { Bind(window, painter); }

PainterScope::PainterScope(KZDC dc) {
    painter_ = Bound(dc);
    if (painter_) return;
#ifdef _WIN32
    if (dc) painter_ = owned_ = new GdiPainter(dc);
#else
    painter_ = Bound(KZHDCWindow(dc));
#endif
}

PainterScope::~PainterScope() { delete owned_; }

}  // namespace kzsample
