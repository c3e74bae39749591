// Element attributes: reading an element's block of a layout file (the body of ELEM_LOAD
// after the environment has been stored). Each entry is a key, a braced value and a closing
// brace; known keys are looked up in ElementKeyTable, unknown ones are skipped whole.
//
// The reader writes "name", "orig" and "size" straight into the element's block; nothing
// here sends a message to the element, so the block cannot move under a handler.
#include <string.h>

#include "elements/element.h"
#include "reader/load_reader.h"

namespace {

// ---- handlers: (element, its block, reader) -> nonzero when the value was read ---------

typedef KZWord (*KeyHandler)(Handle* self, ElementData* d, LoadReader& reader);

// Integer keys that store the number as read.
template <int32_t ElementData::*Field>
KZWord ReadField(Handle*, ElementData* d, LoadReader& reader) {
    int32_t v = 0;
    if (!reader.Int(&v)) return 0;
    d->*Field = v;
    return 1;
}

// "visi" and "enab": the number only, with its flag; nothing passed down, no slot released,
// no ELEM_STATE_CHANGED.
template <int32_t ElementData::*Field, uint32_t Flag>
KZWord ReadSwitch(Handle*, ElementData* d, LoadReader& reader) {
    int32_t v = 0;
    if (!reader.Int(&v)) return 0;
    d->*Field = v;
    d->flags = v == TRI_ON ? (d->flags | Flag) : (d->flags & ~Flag);
    return 1;
}

// "unic" and "chst" set the reader, from here on for the rest of the file.
template <KZWord (LoadReader::*Set)(int32_t)>
KZWord ReadReaderFlag(Handle*, ElementData*, LoadReader& reader) {
    int32_t v = 0;
    if (!reader.Int(&v)) return 0;
    (reader.*Set)(v != 0 ? 1 : 0);
    return 1;
}

KZWord ReadBind(Handle*, ElementData* d, LoadReader& reader) {
    KZRect r = {0, 0, 0, 0};  // READ_RECT clears it too: a missing anchor is switched off
    if (!reader.Rect(&r)) return 0;
    d->bind[0] = r.left != 0;
    d->bind[1] = r.top != 0;
    d->bind[2] = r.right != 0;
    d->bind[3] = r.bottom != 0;
    return 1;
}

KZWord ReadName(Handle*, ElementData* d, LoadReader& reader) {
    if (reader.String(kElementNameBuffer, d->name)) return 1;
    // A failed read leaves a partial copy; the name must still end within its buffer.
    d->name[kElementNameBuffer - 1] = 0;
    return 0;
}

// "orig" and "size": the reader writes the entries it reads into the current value, which
// keeps the coordinates without an entry; the design value follows only a complete read.
KZWord ReadOrigin(Handle*, ElementData* d, LoadReader& reader) {
    if (!reader.Point(&d->pos)) return 0;
    d->designPos = d->pos;
    return 1;
}

KZWord ReadSize(Handle*, ElementData* d, LoadReader& reader) {
    static_assert(sizeof(KZSize) == sizeof(KZPoint), "a size is read as a point (x = width)");
    if (!reader.Point(reinterpret_cast<KZPoint*>(&d->size))) return 0;
    d->designSize = d->size;
    return 1;
}

// The handlers, in the order of ElementKeyTable: a row's value is 1 + its index here.
const KeyHandler kHandlers[] = {
    ReadField<&ElementData::abbr>,
    ReadBind,
    ReadReaderFlag<&LoadReader::SetCharset>,
    ReadSwitch<&ElementData::enable, EF_ENABLED>,
    ReadField<&ElementData::halg>,
    ReadField<&ElementData::lnbk>,
    ReadField<&ElementData::maxr>,
    ReadName,
    ReadOrigin,
    ReadSize,
    ReadReaderFlag<&LoadReader::SetUtf8>,
    ReadSwitch<&ElementData::visibility, EF_VISIBLE>,
};

// ORDER: READ_LOOKUP searches by bisection with unsigned byte comparison, so the keys stay in
// ascending byte order; each value is 1 + the index of the row's handler in kHandlers.
constexpr KeyTableRow ElementKeyTable[] = {
    {"abbr", 1}, {"bind", 2}, {"chst", 3}, {"enab", 4},  {"halg", 5},  {"lnbk", 6},
    {"maxr", 7}, {"name", 8}, {"orig", 9}, {"size", 10}, {"unic", 11}, {"visi", 12},
};

constexpr int32_t kKeyRows =
    static_cast<int32_t>(sizeof(ElementKeyTable) / sizeof(ElementKeyTable[0]));
static_assert(kKeyRows == 12, "twelve keys");

constexpr bool StrictlyAscending(const KeyTableRow* rows, int32_t n) {
    for (int32_t r = 1; r < n; ++r) {
        const char* a = rows[r - 1].key;
        const char* b = rows[r].key;
        int32_t i = 0;
        while (a[i] && a[i] == b[i]) ++i;
        if (static_cast<uint8_t>(a[i]) >= static_cast<uint8_t>(b[i])) return false;
    }
    return true;
}
static_assert(StrictlyAscending(ElementKeyTable, kKeyRows), "READ_LOOKUP's order");
constexpr KeyIndex4 kKeyIndex = MakeKeyIndex4(ElementKeyTable);
static_assert(kKeyIndex.multiplier != 0, "four-character keys that a multiplier separates");
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == kKeyRows, "one handler per key");

}  // namespace

KZWord LoadElementAttributes(Handle* self, ElementData* d, Handle* handle) {
    LoadReader reader(handle);  // only the reader is sent anything until the block ends
    for (;;) {
        if (reader.AtEnd()) return 1;
        const KZWord row = reader.Lookup(kKeyIndex);
        if (row >= 1 && row <= kKeyRows) {
            if (!kHandlers[row - 1](self, d, reader)) return 0;
        } else if (!reader.SkipBlock()) {
            return 0;
        }
    }
}
