/*
 * Turns a ".kzi" text file into a Look. ReadLook works on a copy of the base look, hands it line
 * by line to ApplyLine, and stores it back after the last line, so settings the file leaves out
 * keep their base values. The name table links the words in the file to the Role values that index
 * the colours.
 */
#include "look.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "path.h"

namespace kzsample {
namespace {

// ORDER: the Role enumeration's.
const char* const kRoleNames[ROLE_COUNT] = {
    "background",     "panel",     "frame",      "text", "button", "button-hover",
    "button-pressed", "check-box", "check-mark", "list", "row",
};

bool HexDigit(char c, int* out) {
    if (c >= '0' && c <= '9') *out = c - '0';
    else if (c >= 'a' && c <= 'f') *out = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') *out = c - 'A' + 10;
    else return false;
    return true;
}

// Writes out only after all six digits have passed, so a bad value keeps the earlier colour.
// "#9cc0f0" gives 9 * 16 + 12 = 156, then 192 and 240.
bool ParseColour(const char* text, Colour* out) {
    if (text[0] != '#' || strlen(text) != 7) return false;
    int d[6];
    for (int i = 0; i < 6; ++i) {
        if (!HexDigit(text[1 + i], &d[i])) return false;
    }
    *out = Colour{static_cast<uint8_t>(d[0] * 16 + d[1]), static_cast<uint8_t>(d[2] * 16 + d[3]),
                  static_cast<uint8_t>(d[4] * 16 + d[5])};
    return true;
}

void ApplyLine(char* line, Look* look) {
    char name[32], value[32], extra[2];
    // The widths keep each word inside its buffer. The third conversion catches trailing text:
    // "font 14 px" yields 3 and is ignored.
    const int n = sscanf(line, "%31s %31s %1s", name, value, extra);
    if (n != 2 || name[0] == '#') return;
    if (strcmp(name, "font") == 0) {
        int size = 0;
        char tail;
        // tail catches a suffix: "14px" converts two items and is refused, "14" converts one.
        if (sscanf(value, "%d%c", &size, &tail) == 1 && size >= 6 && size <= 72)
            look->fontSize = size;
        return;
    }
    for (int32_t role = 0; role < ROLE_COUNT; ++role) {
        if (strcmp(name, kRoleNames[role]) == 0) {
            ParseColour(value, &look->colours[role]);
            return;
        }
    }
}

}  // namespace

const char* RoleName(int32_t role) {
    return role >= 0 && role < ROLE_COUNT ? kRoleNames[role] : "?";
}

Look DefaultLook() {
    Look look;
    look.colours[ROLE_BACKGROUND] = {0xf4, 0xf5, 0xf7};
    look.colours[ROLE_PANEL] = {0xe2, 0xe6, 0xec};
    look.colours[ROLE_FRAME] = {0x70, 0x78, 0x84};
    look.colours[ROLE_TEXT] = {0x1c, 0x1e, 0x22};
    look.colours[ROLE_BUTTON] = {0xc8, 0xd0, 0xdc};
    look.colours[ROLE_BUTTON_HOVER] = {0x9c, 0xc0, 0xf0};
    look.colours[ROLE_BUTTON_PRESSED] = {0x50, 0x80, 0xd0};
    look.colours[ROLE_CHECK_BOX] = {0xff, 0xff, 0xff};
    look.colours[ROLE_CHECK_MARK] = {0x20, 0x60, 0xc0};
    look.colours[ROLE_LIST] = {0xff, 0xff, 0xff};
    look.colours[ROLE_ROW] = {0xea, 0xf0, 0xf8};
    look.fontSize = 14;
    return look;
}

int32_t ReadLook(const KZWChar* path, Look* base) {
    FILE* f = OpenWide(path, "rb");
    if (!f) return 0;
    Look look = *base;
    char line[256];
    while (fgets(line, sizeof(line), f)) {
        // A last line without a newline also lacks '\n', but feof is then set and the line is
        // still applied.
        if (!strchr(line, '\n') && !feof(f)) {
            // An overlong line is no setting; drop the rest of it.
            int c;
            while ((c = fgetc(f)) != EOF && c != '\n') {}
            continue;
        }
        ApplyLine(line, &look);
    }
    fclose(f);
    *base = look;
    return 1;
}

}  // namespace kzsample
