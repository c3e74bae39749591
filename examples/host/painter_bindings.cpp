/*
 * Keeps the map from device contexts and windows to their painters, shared by all the bind and
 * lookup functions. PainterScope looks there first and asks UnboundPainter only when the context
 * has no entry.
 */
#include <map>

#include "painter.h"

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
Painter* WindowPainter(KZWindow window) { return Bound(window); }

PainterScope::PainterScope(KZDC dc) {
    painter_ = Bound(dc);
    if (!painter_) painter_ = UnboundPainter(dc, &owned_);
}

// owned_ stays null for a painter found in the map, so borrowed painters are not deleted.
PainterScope::~PainterScope() { delete owned_; }

}  // namespace kzsample
