/*
 * Turns look text, lines of a setting name and a value, into a Look of colours, font and sizes,
 * and keeps finished looks inside library objects. A caller starts from DefaultLook or another
 * filled Look; ReadLook loads a file and hands its bytes to ParseLook, which overlays the settings
 * it finds. CreateLookObject then copies the result, with the folder of a path, into an object,
 * and LookOf, LookFolder and SetLookScale reach that copy. The object functions share one class
 * descriptor, so RegisterLookClass has to run before an object is created.
 */
#include "look.h"

#include <stdio.h>
#include <string.h>

#include <new>

#include "kzui/widgets.h"
#include "platform/platform.h"
#include "text.h"

namespace kzw {
namespace {

// ORDER: the Role enumeration's.
const char* const kRoleNames[ROLE_COUNT] = {
    "background",   "panel",           "frame",          "text",
    "text-disabled", "button",         "button-hover",   "button-pressed",
    "button-disabled", "check-box",    "check-box-hover", "check-box-disabled",
    "check-mark",   "list",            "row",
    "row-selected", "row-selected-text", "progress", "progress-bar",
    "slider-track", "slider-thumb",    "slider-thumb-hover", "slider-thumb-pressed",
    "drop-down",    "drop-down-hover", "default-frame",
    "scroll-bar",   "scroll-thumb",    "scroll-thumb-pressed",
    "field",        "selection",       "focus",
};

// The kind decides how ParseLook cuts the value out of the line: a face runs to the end of the
// line, blanks inside it included, while the others are a single word.
enum SettingKind { SET_COLOUR, SET_NUMBER, SET_FACE };

// One entry as Find returns it. The name points at a string in one of the static tables, so
// copying a Setting is cheap and nothing has to be freed.
struct Setting {
    const char* name;
    SettingKind kind;
    int32_t role;        // SET_COLOUR: the role; SET_NUMBER: which number (below)
    int32_t low, high;   // SET_NUMBER: the range allowed
};

// These values double as indexes into ParseLook's setOn, so they must stay clear of slot 4, which
// font-face uses, and of the colours' slots from 5 up.
enum Number { NUM_FONT_SIZE, NUM_FRAME_WIDTH, NUM_SPACING };

// The settings that are not colours; "font" is the older name of font-size.
const Setting kNumbers[] = {
    {"font", SET_NUMBER, NUM_FONT_SIZE, 6, 72},
    {"font-size", SET_NUMBER, NUM_FONT_SIZE, 6, 72},
    {"frame-width", SET_NUMBER, NUM_FRAME_WIDTH, 0, 8},
    {"spacing", SET_NUMBER, NUM_SPACING, 0, 64},
    {"font-face", SET_FACE, 0, 0, 0},
};

// The largest file read: looks are a few dozen lines; anything this big is not one.
constexpr size_t kMaxBytes = 1 << 20;

// Looks a name up among the numbers and the face first, then among the colour roles; out is
// written only on success.
bool Find(const std::string& name, Setting* out) {
    for (const Setting& s : kNumbers) {
        if (name == s.name) {
            *out = s;
            return true;
        }
    }
    const int32_t role = RoleByName(name.c_str());
    if (role < 0) return false;
    *out = Setting{kRoleNames[role], SET_COLOUR, role, 0, 0};
    return true;
}

// Gives 0 to 15 for a digit in either case, or -1, which ParseColour uses to stop.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes exactly # and six hex digits; short forms such as #fff fail on length. Each pair makes one
// channel: in #1c1e22 the first pair is 1 * 16 + 12 = 28. out is left alone on failure.
bool ParseColour(const std::string& text, Colour* out) {
    if (text.size() != 7 || text[0] != '#') return false;
    int d[6];
    for (int i = 0; i < 6; ++i) {
        if ((d[i] = HexDigit(text[1 + i])) < 0) return false;
    }
    *out = Colour{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
                  static_cast<uint8_t>(d[4] * 16 + d[5])};
    return true;
}

// Digits only, so a sign or a decimal point fails. Six characters at most keep the value to
// 999999, which cannot overflow; the setting's own range is checked by the caller. Leading zeros
// pass: 014 is 14.
bool ParseNumber(const std::string& text, int32_t* out) {
    if (text.empty() || text.size() > 6) return false;
    int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

// A carriage return doesn't count as blank here; ParseLook drops one at the end of a line itself.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// Starts an error message with line and column, both counted from 1. Callers pass a byte index
// plus one, so after a character of several UTF-8 bytes the column is ahead of what an editor may
// show.
std::string Place(size_t line, size_t column) {
    return std::to_string(line) + ":" + std::to_string(column) + ": ";
}

}  // namespace

// Out-of-range roles give "?" rather than null, so the result can be printed without a check.
const char* RoleName(int32_t role) {
    return role >= 0 && role < ROLE_COUNT ? kRoleNames[role] : "?";
}

// A null name ends the loop before its first comparison and gives -1, as an unknown name does.
int32_t RoleByName(const char* name) {
    for (int32_t role = 0; name && role < ROLE_COUNT; ++role) {
        if (strcmp(name, kRoleNames[role]) == 0) return role;
    }
    return -1;
}

// The starting values for a look, complete enough to use without any file. The scale has no
// setting name, so a parsed file cannot change it; SetLookScale does that on the object.
Look DefaultLook() {
    Look look;
    // Gives the bytes not assigned below, such as the rest of the font name's array, a defined
    // value before the struct is copied around.
    memset(&look, 0, sizeof(look));
    look.colours[ROLE_BACKGROUND] = {0xf4, 0xf5, 0xf7};
    look.colours[ROLE_PANEL] = {0xe2, 0xe6, 0xec};
    look.colours[ROLE_FRAME] = {0x70, 0x78, 0x84};
    look.colours[ROLE_TEXT] = {0x1c, 0x1e, 0x22};
    look.colours[ROLE_TEXT_DISABLED] = {0x90, 0x94, 0x9a};
    look.colours[ROLE_BUTTON] = {0xc8, 0xd0, 0xdc};
    look.colours[ROLE_BUTTON_HOVER] = {0x9c, 0xc0, 0xf0};
    look.colours[ROLE_BUTTON_PRESSED] = {0x50, 0x80, 0xd0};
    look.colours[ROLE_BUTTON_DISABLED] = {0xe0, 0xe2, 0xe6};
    look.colours[ROLE_CHECK_BOX] = {0xff, 0xff, 0xff};
    look.colours[ROLE_CHECK_BOX_HOVER] = {0xe8, 0xf0, 0xfc};
    look.colours[ROLE_CHECK_BOX_DISABLED] = {0xe8, 0xe8, 0xe8};
    look.colours[ROLE_CHECK_MARK] = {0x20, 0x60, 0xc0};
    look.colours[ROLE_LIST] = {0xff, 0xff, 0xff};
    look.colours[ROLE_ROW] = {0xea, 0xf0, 0xf8};
    look.colours[ROLE_ROW_SELECTED] = {0x30, 0x70, 0xd0};
    look.colours[ROLE_ROW_SELECTED_TEXT] = {0xff, 0xff, 0xff};
    look.colours[ROLE_PROGRESS] = {0xe4, 0xe6, 0xea};
    look.colours[ROLE_PROGRESS_BAR] = {0x40, 0xa0, 0x60};
    look.colours[ROLE_SLIDER_TRACK] = {0xc8, 0xcc, 0xd4};
    look.colours[ROLE_SLIDER_THUMB] = {0x50, 0x70, 0xa0};
    look.colours[ROLE_SLIDER_THUMB_HOVER] = {0x60, 0x90, 0xd0};
    look.colours[ROLE_SLIDER_THUMB_PRESSED] = {0x30, 0x50, 0x90};
    look.colours[ROLE_DROP_DOWN] = {0xff, 0xff, 0xff};
    look.colours[ROLE_DROP_DOWN_HOVER] = {0xe8, 0xf0, 0xfc};
    look.colours[ROLE_DEFAULT_FRAME] = {0x20, 0x40, 0x80};
    look.colours[ROLE_SCROLL_BAR] = {0xe4, 0xe6, 0xea};
    look.colours[ROLE_SCROLL_THUMB] = {0xa0, 0xa8, 0xb4};
    look.colours[ROLE_SCROLL_THUMB_PRESSED] = {0x70, 0x78, 0x84};
    look.colours[ROLE_FIELD] = {0xff, 0xff, 0xff};
    look.colours[ROLE_SELECTION] = {0xb4, 0xd2, 0xf8};
    look.colours[ROLE_FOCUS] = {0x20, 0x60, 0xc0};
    snprintf(look.fontFace, sizeof(look.fontFace), "%s", PlatDefaultFontFace());
    look.fontSize = 14;
    look.frameWidth = 1;
    look.spacing = 4;
    look.scale = 1.0;
    return look;
}

// Overlays the settings in bytes on *base, one per line, and stops at the first error with its
// place in *error. Settings not mentioned keep base's values, so empty input succeeds and changes
// nothing.
bool ParseLook(const char* bytes, size_t size, Look* base, std::string* error) {
    if (size > kMaxBytes) {
        *error = "1:1: the file is larger than a look file can be (" + std::to_string(kMaxBytes) +
                 " bytes)";
        return false;
    }
    // Work happens on a copy that is stored back only after the last line passes, so a failure
    // halfway leaves the caller's look as it was.
    Look look = *base;
    // The line each setting was given on, to name the first of two.
    size_t setOn[sizeof(kNumbers) / sizeof(kNumbers[0]) + ROLE_COUNT] = {};
    size_t lineNo = 0;
    size_t at = 0;
    while (at < size) {
        ++lineNo;
        size_t end = at;
        while (end < size && bytes[end] != '\n') ++end;
        std::string line(bytes + at, end - at);
        // Steps over the newline. When the last line has none, at ends up one past size, which the
        // loop condition handles.
        at = end + 1;
        // Accepts files with CRLF line ends; otherwise the return character would become part of
        // the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t i = 0;
        while (i < line.size() && Blank(line[i])) ++i;
        // A # starts a comment only as the first non-blank character of a line. Later it is part
        // of a colour, part of a face name, or unexpected text.
        if (i == line.size() || line[i] == '#') continue;
        const size_t nameAt = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        const std::string name = line.substr(nameAt, i - nameAt);
        Setting setting;
        if (!Find(name, &setting)) {
            *error = Place(lineNo, nameAt + 1) + "unknown setting \"" + Printable(name) + "\"";
            return false;
        }
        while (i < line.size() && Blank(line[i])) ++i;
        // The column reported is just past the end of the line, where the value should have been:
        // a bare "spacing" gives column 8.
        if (i == line.size()) {
            *error = Place(lineNo, i + 1) + name + " needs a value";
            return false;
        }
        const size_t valueAt = i;
        std::string value;
        // Family names may contain spaces, so everything up to the last non-blank character is
        // taken and the check for trailing text isn't needed.
        if (setting.kind == SET_FACE) {
            size_t last = line.size();
            while (last > valueAt && Blank(line[last - 1])) --last;
            value = line.substr(valueAt, last - valueAt);
            i = line.size();
        } else {
            while (i < line.size() && !Blank(line[i])) ++i;
            value = line.substr(valueAt, i - valueAt);
            while (i < line.size() && Blank(line[i])) ++i;
            if (i < line.size()) {
                *error = Place(lineNo, i + 1) + "unexpected text after the value of " + name;
                return false;
            }
        }
        const std::string place = Place(lineNo, valueAt + 1);
        size_t slot = 0;
        switch (setting.kind) {
            case SET_COLOUR:
                if (!ParseColour(value, &look.colours[setting.role])) {
                    *error = place + "\"" + Printable(value) + "\" is not a colour (#rrggbb)";
                    return false;
                }
                // Colour slots follow the five of kNumbers, so role 0 has slot 5.
                slot = sizeof(kNumbers) / sizeof(kNumbers[0]) + setting.role;
                break;
            case SET_NUMBER: {
                int32_t n = -1;
                if (!ParseNumber(value, &n) || n < setting.low || n > setting.high) {
                    *error = place + name + " takes a whole number from " +
                             std::to_string(setting.low) + " to " + std::to_string(setting.high) +
                             ", not \"" + Printable(value) + "\"";
                    return false;
                }
                if (setting.role == NUM_FONT_SIZE) look.fontSize = n;
                else if (setting.role == NUM_FRAME_WIDTH) look.frameWidth = n;
                else look.spacing = n;
                // The slot is the number's, not the table row's: font and font-size share slot 0,
                // so giving both in one file counts as setting it twice.
                slot = static_cast<size_t>(setting.role);
                break;
            }
            case SET_FACE:
                // The length is in bytes and must leave room for the terminating zero, so the copy
                // below never cuts a name short.
                if (value.size() >= sizeof(look.fontFace) || !ValidText(value)) {
                    *error = place + "font-face takes a family name of at most " +
                             std::to_string(sizeof(look.fontFace) - 1) +
                             " bytes of UTF-8 text";
                    return false;
                }
                snprintf(look.fontFace, sizeof(look.fontFace), "%s", value.c_str());
                // The row of font-face in kNumbers, free because the numbers use only 0 to 2. Keep
                // it so when adding a number.
                slot = 4;
                break;
        }
        // Line numbers start at 1, so 0 means not yet set. The value is already in the copy by
        // now, which does no harm because returning false discards it.
        if (setOn[slot]) {
            *error = Place(lineNo, nameAt + 1) + name + " is set twice (first on line " +
                     std::to_string(setOn[slot]) + ")";
            return false;
        }
        setOn[slot] = lineNo;
    }
    *base = look;
    return true;
}

// Puts the path in front of the error, giving name:line:column: text for a parse error. *missing
// tells an absent file from an unreadable one, so a caller can treat the two differently; base
// changes only on success.
bool ReadLook(const KZWChar* path, Look* base, std::string* error, bool* missing) {
    *missing = false;
    const std::string name = Narrow(path);
    std::string bytes;
    if (!ReadWholeFile(path, kMaxBytes + 1, &bytes, missing)) {
        *error = name + (*missing ? ": no such file" : ": cannot be read");
        return false;
    }
    std::string where;
    if (!ParseLook(bytes.data(), bytes.size(), base, &where)) {
        *error = name + ":" + where;
        return false;
    }
    return true;
}

namespace {

// The data part of a look object. It holds no pointers, so it can be copied or dropped as plain
// bytes.
struct LookData {
    Look look;
    KZWChar folder[260];
};

// Not const, because registration writes into it. Every access to LookData goes through this
// descriptor.
ClassDesc g_lookDesc = {
    nullptr,           // parent: filled by registration
    0,                 // dataOffset: filled by registration
    0,                 // typeId: filled by registration
    0,                 // flags: filled by registration
    sizeof(LookData),  // dataSize
    nullptr,           // init: filled by CreateLookObject
    nullptr,           // finish: nothing owned
    nullptr,           // copy: plain data
    nullptr,           // messageProc: the root's
    nullptr,           // inheritedProc: filled by registration
};

}  // namespace

// Makes look objects direct children of the root type.
int32_t RegisterLookClass() { return RegisterCKZClass(KZW_TYPE_LOOK, TYPE_ROOT, &g_lookDesc); }

// Returns an object holding its own copy of look, or null when its data can't be reached, in which
// case the handle is released here. kziPath may be null, which leaves the folder empty.
Handle* CreateLookObject(const Look& look, const KZWChar* kziPath) {
    Handle* h = KZCreateObj(KZW_TYPE_LOOK);
    LookData* d = static_cast<LookData*>(CKZGetObjDataC(&g_lookDesc, h));
    if (!d) {
        KZRelease(h);
        return nullptr;
    }
    d->look = look;
    // The folder: the path up to its last separator, when it fits.
    size_t n = 0, cut = 0;
    // cut ends one past the last separator of either kind, so the folder keeps it: ui/main.kzi
    // gives "ui/", and a bare file name gives an empty folder.
    for (; kziPath && kziPath[n]; ++n) {
        if (kziPath[n] == '/' || kziPath[n] == '\\') cut = n + 1;
    }
    // A folder that doesn't fit with its terminator is dropped whole, since a shortened one would
    // name a different place.
    if (cut >= sizeof(d->folder) / sizeof(d->folder[0])) cut = 0;
    for (size_t i = 0; i < cut; ++i) d->folder[i] = kziPath[i];
    d->folder[cut] = 0;
    return h;
}

// Never returns null: a handle of another type gives a static empty string. Otherwise the pointer
// leads into the object's data and must not outlive it.
const KZWChar* LookFolder(Handle* lookObject) {
    static const KZWChar empty[1] = {0};
    if (!KZIsTypeOf(lookObject, KZW_TYPE_LOOK)) return empty;
    const LookData* d = static_cast<const LookData*>(CKZGetObjDataC(&g_lookDesc, lookObject));
    return d ? d->folder : empty;
}

// Points at the object's own look, not a copy, so a later SetLookScale shows through it. Null for
// a handle of another type.
const Look* LookOf(Handle* lookObject) {
    if (!KZIsTypeOf(lookObject, KZW_TYPE_LOOK)) return nullptr;
    const LookData* d = static_cast<const LookData*>(CKZGetObjDataC(&g_lookDesc, lookObject));
    return d ? &d->look : nullptr;
}

// True only when the stored scale changed, so a caller can skip work that depends on it. False
// covers both an equal scale and a handle that isn't a look; the value itself isn't checked.
bool SetLookScale(Handle* lookObject, double scale) {
    if (!KZIsTypeOf(lookObject, KZW_TYPE_LOOK)) return false;
    LookData* d = static_cast<LookData*>(CKZGetObjDataC(&g_lookDesc, lookObject));
    if (!d || d->look.scale == scale) return false;
    d->look.scale = scale;
    return true;
}

}  // namespace kzw
