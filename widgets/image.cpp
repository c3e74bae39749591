// imag: a BMP picture scaled to the widget. Own keys: file (the picture's path, relative to
// the layout's folder unless absolute). A file that is missing or not a BMP picture fails the
// load, with the reason in KZWLastError.
#include <stdlib.h>

#include "bmp.h"
#include "canvas.h"
#include "library.h"
#include "text.h"
#include "widget.h"

namespace kzw {
namespace {

const KeyTableRow kKeys[] = {{"elem", KEY_ELEM}, {"file", KEY_FILE}};
const char* const kNames[] = {"file"};

bool Absolute(const std::string& path) {
    return !path.empty() &&
           (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

bool Attach(Handle* self, WidgetData* d, Handle* look, const LoadContext*) {
    if (d->file) {
        std::basic_string<KZWChar> path = Widen(d->file);
        if (!Absolute(d->file)) path = LookFolder(look) + path;
        std::string bytes, why;
        bool missing = false;
        // The largest picture read, with its headers.
        const size_t limit = 64 + 4 * static_cast<size_t>(kMaxBmpSide) * kMaxBmpSide;
        if (!ReadWholeFile(path.c_str(), limit, &bytes, &missing)) {
            SetLastError(Narrow(path.c_str()) + (missing ? ": no such file" : ": cannot be read"));
            return false;
        }
        free(d->pixels);
        d->pixels = nullptr;
        if (!DecodeBmp(bytes, &d->pixels, &d->pixelsWidth, &d->pixelsHeight, &why)) {
            SetLastError(Narrow(path.c_str()) + ": " + why);
            return false;
        }
    }
    AttachDrawable(d, CreateDrawable(self, SHAPE_CUSTOM, ROLE_PANEL, look));
    return true;
}

void Paint(Handle*, WidgetData* d, Painter* painter, const KZRect& r, const Look&) {
    painter->Image(r, d->pixels, d->pixelsWidth, d->pixelsHeight);
}

}  // namespace

const WidgetKind& ImageKind() {
    static const WidgetKind kind = {KZW_TYPE_IMAGE, TYPE_ELEM, kKeys, 2, kNames, 1,
                                    Attach, nullptr, nullptr, nullptr, Paint, nullptr};
    return kind;
}

}  // namespace kzw
