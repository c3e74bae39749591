/*
 * Prints a loaded layout as an indented text tree, one line for an element. Tree loads the layout,
 * may fit its root to a size, and then has TreeText format it. TreeText works in two passes,
 * because the width of the left column depends on all the lines that Collect has gathered. The fit
 * has to come before the walk: positions and sizes are read from the elements during it.
 */
#include <stdio.h>

#include <algorithm>

#include "commands.h"

namespace kzd {
namespace {

struct Line {
    int depth;
    std::string tag, path, rest;
};

// Adds the element before its children, so the lines come out in reading order and depth alone
// gives the indent.
void Collect(Handle* element, int depth, const std::string& parentPath, std::vector<Line>* lines) {
    if (!element) return;
    char name[256] = {0};
    KZInterface(element, FAM_ELEM, ELEM_GET_NAME, reinterpret_cast<KZWord>(name), 0);
    // An unnamed element counts as "-", so one below "main" has the path "main/-".
    const std::string path = (parentPath.empty() ? "" : parentPath + "/") + (name[0] ? name : "-");
    KZPoint abs = {0, 0};
    KZSize size = {0, 0};
    uint8_t bind[4] = {0, 0, 0, 0};
    KZInterface(element, FAM_ELEM, ELEM_GET_ABS_POS, 0, reinterpret_cast<KZWord>(&abs));
    KZInterface(element, FAM_ELEM, ELEM_GET_SIZE, 0, reinterpret_cast<KZWord>(&size));
    KZInterface(element, FAM_ELEM, ELEM_GET_BIND, 0, reinterpret_cast<KZWord>(bind));
    char rest[160];
    snprintf(rest, sizeof(rest), "[%d,%d,%d,%d]  bind %c%c%c%c  visi %ld  enab %ld", abs.x, abs.y,
             abs.x + size.cx, abs.y + size.cy, bind[0] ? 'L' : '-', bind[1] ? 'T' : '-',
             bind[2] ? 'R' : '-', bind[3] ? 'B' : '-',
             static_cast<long>(KZInterface(element, FAM_ELEM, ELEM_GET_VISIBILITY, 0, 0)),
             static_cast<long>(KZInterface(element, FAM_ELEM, ELEM_GET_ENABLE, 0, 0)));
    lines->push_back(Line{depth, TagText(KZGetType(element)), path, rest});
    const KZWord children = KZInterface(element, FAM_CATA, CATA_COUNT, 0, 0);
    for (KZWord i = 0; i < children; ++i)
        Collect(reinterpret_cast<Handle*>(KZInterface(element, FAM_CATA, CATA_GET, i, 0)),
                depth + 1, path, lines);
}

}  // namespace

// Rounds to the nearest pixel: a side of 101 at 144 dpi gives (14544 + 48) / 96 = 152. On false
// the outputs are untouched; an element that reports no design size ends there, as 0 is below 1.
bool DesignSizeAt(Handle* root, uint32_t dpi, int32_t* width, int32_t* height) {
    KZSize design = {0, 0};
    KZInterface(root, FAM_ELEM, ELEM_GET_DESIGN_SIZE, 0, reinterpret_cast<KZWord>(&design));
    const int64_t w = (static_cast<int64_t>(design.cx) * dpi + 48) / 96;
    const int64_t h = (static_cast<int64_t>(design.cy) * dpi + 48) / 96;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

std::string TreeText(Handle* root) {
    std::vector<Line> lines;
    Collect(root, 0, "", &lines);
    // The rest lines up after the longest tree column of at most kColumn characters; a longer
    // one (a deep or long path) is followed by the usual gap alone, so that no line is padded
    // beyond the column.
    constexpr size_t kColumn = 40;
    size_t width = 0;
    for (const Line& l : lines) {
        // Must add up to the length of left below: indent, tag, gap of two, path.
        const size_t w = 2 * l.depth + l.tag.size() + 2 + l.path.size();
        if (w <= kColumn) width = std::max(width, w);
    }
    std::string out;
    for (const Line& l : lines) {
        std::string left = std::string(2 * l.depth, ' ') + l.tag + "  " + l.path;
        if (left.size() < width) left.resize(width, ' ');
        out += left + "  " + l.rest + "\n";
    }
    return out;
}

int Tree(const Options& o, std::string* out, std::string* err) {
    CommandLoad load(o, err);
    if (!load.Prepare() || !load.Load(nullptr)) return load.code();
    KZSize size = {o.width, o.height};
    // A given size wins; the dpi decides it only when there is none.
    if (!o.sizeGiven && o.dpiGiven && !DesignSizeAt(load.root(), o.dpi, &size.cx, &size.cy)) {
        *err += "kzd: the layout's root has no design size to fit at --dpi: give --size\n";
        return 1;
    }
    if (o.sizeGiven || o.dpiGiven)
        KZInterface(load.root(), FAM_ELEM, ELEM_FIT, 0, reinterpret_cast<KZWord>(&size));
    *out += TreeText(load.root());
    return load.code();
}

}  // namespace kzd
