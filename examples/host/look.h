// The looks a layout's ".kzi" file gives: one colour per role and a font size.
//
// The ".kzi" format: plain text, one setting a line, "NAME VALUE"; blank lines and lines
// starting with # are ignored, and so is a line whose name or value is not understood (the
// library does not look at what the canvas makes of the file, so a bad line must not lose the
// rest). Colours are #rrggbb; "font" takes a size in pixels from 6 to 72.
//
//   # demo.kzi
//   font            14
//   background      #f4f5f7
//   button-hover    #9cc0f0
//
// Role names: background, panel, frame, text, button, button-hover, button-pressed,
// check-box, check-mark, list, row.
#pragma once

#include <stdint.h>

#include "kzui/kzui.h"

namespace kzsample {

enum Role : int32_t {
    ROLE_BACKGROUND,
    ROLE_PANEL,
    ROLE_FRAME,
    ROLE_TEXT,
    ROLE_BUTTON,
    ROLE_BUTTON_HOVER,
    ROLE_BUTTON_PRESSED,
    ROLE_CHECK_BOX,
    ROLE_CHECK_MARK,
    ROLE_LIST,
    ROLE_ROW,
    ROLE_COUNT
};

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Look {
    Colour colours[ROLE_COUNT];
    int32_t fontSize;
};

// The built-in looks, used for every role a ".kzi" file leaves out.
Look DefaultLook();
// Reads a ".kzi" file over base; answers 0 (base unchanged) when it cannot be opened.
int32_t ReadLook(const KZWChar* path, Look* base);
const char* RoleName(int32_t role);

}  // namespace kzsample
