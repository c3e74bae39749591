// The looks of a ".kzi" file: a colour per widget part and state, the font, frame widths and
// spacing. One reader, shared by the canvas, KZWCheckLook, kzd and the fuzzer.
//
// The format: UTF-8 text, one setting a line, "NAME VALUE". Blank lines and lines whose first
// non-blank character is # are comments. Names are those of kSettings in look.cpp (colours
// "#rrggbb"; numbers decimal, in the range each allows; font-face the rest of the line). A
// line that does not read fails the whole file with FILE:LINE:COL: a look is never half read.
#pragma once

#include <stdint.h>

#include <string>

#include "kzui/kzui.h"

namespace kzw {

enum Role : int32_t {
    ROLE_BACKGROUND,
    ROLE_PANEL,
    ROLE_FRAME,
    ROLE_TEXT,
    ROLE_TEXT_DISABLED,
    ROLE_BUTTON,
    ROLE_BUTTON_HOVER,
    ROLE_BUTTON_PRESSED,
    ROLE_BUTTON_DISABLED,
    ROLE_CHECK_BOX,
    ROLE_CHECK_BOX_HOVER,
    ROLE_CHECK_BOX_DISABLED,
    ROLE_CHECK_MARK,
    ROLE_LIST,
    ROLE_ROW,
    ROLE_ROW_SELECTED,
    ROLE_ROW_SELECTED_TEXT,
    ROLE_PROGRESS,
    ROLE_PROGRESS_BAR,
    ROLE_SLIDER_TRACK,
    ROLE_SLIDER_THUMB,
    ROLE_SLIDER_THUMB_HOVER,
    ROLE_SLIDER_THUMB_PRESSED,
    ROLE_DROP_DOWN,
    ROLE_DROP_DOWN_HOVER,
    ROLE_DEFAULT_FRAME,
    ROLE_SCROLL_BAR,
    ROLE_SCROLL_THUMB,
    ROLE_SCROLL_THUMB_PRESSED,
    ROLE_FIELD,      // a text field's inside
    ROLE_SELECTION,  // the selected part of a field's text
    ROLE_FOCUS,      // the focus ring
    ROLE_COUNT
};

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
    uint32_t Rgb() const { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b; }
};

struct Look {
    Colour colours[ROLE_COUNT];
    char fontFace[64];      // UTF-8, a family name the platform's text services resolve
    int32_t fontSize;       // pixels at 96 DPI
    int32_t frameWidth;     // pixels of a box's frame
    int32_t spacing;        // pixels between a widget's edge and its text or mark
    // The factor every size above is drawn at: 1 at 96 DPI. Not read from the file: the window
    // sets it from the display.
    double scale;
};

Look DefaultLook();
const char* RoleName(int32_t role);
// The role a ".kzi" colour name stands for, or -1.
int32_t RoleByName(const char* name);

// Reads bytes (the file's content) over base. On failure answers false, base unchanged, and
// *error is "LINE:COL: what" (the caller puts the file's name before it).
bool ParseLook(const char* bytes, size_t size, Look* base, std::string* error);
// Reads the file at path over base: false with "FILE:LINE:COL: what" (or "FILE: cannot be
// read") in *error; *missing set when the file does not exist.
bool ReadLook(const KZWChar* path, Look* base, std::string* error, bool* missing);

// The look object (KZW_TYPE_LOOK): one Look, shared by reference between an environment's
// canvas and the drawables of its widgets, and the folder of the layout it came with (where
// an image's file is found).
int32_t RegisterLookClass();
// One reference, or null; kziPath is the ".kzi" path (its folder is kept; may be null).
Handle* CreateLookObject(const Look& look, const KZWChar* kziPath);
const Look* LookOf(Handle* lookObject);      // null for anything else
// Sets the factor a look object's sizes are drawn at; false when it was that already or
// lookObject is none.
bool SetLookScale(Handle* lookObject, double scale);
// The folder of the layout, with its trailing separator ("" for the current directory).
const KZWChar* LookFolder(Handle* lookObject);

}  // namespace kzw
