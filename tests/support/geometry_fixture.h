// A fixture for geometry tests: recording widgets arranged as containers (their sub-elements
// are their children, with the parent link set as a catalog would set it), a recording
// environment, and direct access to the element data so that set-up leaves the log empty.
#pragma once

#include <string>

#include "elements/element.h"
#include "runtime/word.h"
#include "support/recording.h"

namespace geo {

inline ElementData* Data(Handle* h) { return ElementDataOf(h); }

class GeometryTest : public rec::RecordingTest {
protected:
    // A recording widget placed as the last sub-element of parent (when given), with its
    // parent link and parent's environment, at rectangle (x, y, w, h) and the same design values.
    Handle* Node(const std::string& label, Handle* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
        Handle* n = Widget(label);
        if (parent) {
            rec::AddSubElement(parent, n);
            Data(n)->parent = parent;
            Data(n)->env = Data(parent)->env;
        }
        SetRect(n, x, y, w, h);
        SetDesign(n, x, y, w, h);
        return n;
    }
    Handle* Object(const std::string& label, Handle* owner, int32_t kind, KZPoint pos = {0, 0}) {
        Handle* o = Attached(label, kind, pos);
        rec::AddAttached(owner, kind, o);
        return o;
    }
    static void SetRect(Handle* h, int32_t x, int32_t y, int32_t w, int32_t hh) {
        Data(h)->pos = KZPoint{x, y};
        Data(h)->size = KZSize{w, hh};
    }
    static void SetDesign(Handle* h, int32_t x, int32_t y, int32_t w, int32_t hh) {
        Data(h)->designPos = KZPoint{x, y};
        Data(h)->designSize = KZSize{w, hh};
    }
    static void SetBind(Handle* h, int l, int t, int r, int b) {
        Data(h)->bind[0] = static_cast<uint8_t>(l);
        Data(h)->bind[1] = static_cast<uint8_t>(t);
        Data(h)->bind[2] = static_cast<uint8_t>(r);
        Data(h)->bind[3] = static_cast<uint8_t>(b);
    }
    static std::string Pos(Handle* h) {
        return std::to_string(Data(h)->pos.x) + "," + std::to_string(Data(h)->pos.y);
    }
    static std::string Size(Handle* h) {
        return std::to_string(Data(h)->size.cx) + "," + std::to_string(Data(h)->size.cy);
    }
    static std::string Cached(Handle* h) {
        return std::to_string(Data(h)->cachedAbsPos.x) + "," + std::to_string(Data(h)->cachedAbsPos.y);
    }
    static std::string At(KZPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    static constexpr auto& W = AsWord;
    // Every line that an environment or an attached object logged, in order.
    static std::vector<std::string> Outside() {
        return rec::Log().Lines({"ENV_MARK_REDRAW", "ENV_INVALIDATE", "ATT_OFFSET", "ATT_RESIZE",
                                 "ATT_CLIP", "ATT_GET_POS", "ATT_SET_POS", "ATT_SCALE", "ATT_PLACE",
                                 "ATT_SET_DESIGN_SIZE", "ATT_SET_BOUNDS"});
    }
};

}  // namespace geo
