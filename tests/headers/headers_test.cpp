// The public records look the same from C and from C++, on the 32-bit target they have exactly
// the interface's layout, and the two 64-bit targets lay them out alike.
#include <gtest/gtest.h>

#include <cstddef>

#include "kzui/kzui.h"

// Checks record layouts in two stages. Static assertions stop the build when a size or offset seen
// by this C++ compiler differs from the figures for the target's pointer width. The tests then run
// and compare the C++ sizes with those KzCHeaderFacts returns for the same record numbers, and
// read one four-character id back from memory.
extern "C" int KzCHeaderFacts(int which);

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(ClassDesc) == 40, "ten 32-bit fields");
static_assert(sizeof(KeyTableRow) == 16, "rows have a 16-byte stride");
static_assert(sizeof(WalkRequest) == 8, "two words");
static_assert(sizeof(CallbackBinding) == 12, "three words");
static_assert(sizeof(LoadContext) == 1036, "three words and the 1024-byte name");
static_assert(offsetof(LoadContext, name) == 12, "name after three words");
static_assert(sizeof(PaintContext) == 28, "seven words");
static_assert(offsetof(PaintContext, dc) == 24, "dc last");
static_assert(sizeof(UiMessage) == 28, "seven words");
static_assert(sizeof(UiEvent) == 20, "five words");
#else
// One layout for both 64-bit targets, Linux (LP64) and 64-bit Windows (LLP64): no field is a
// long, so pointers and words are the only fields that grow.
static_assert(sizeof(ClassDesc) == 64 && offsetof(ClassDesc, dataOffset) == 8 &&
                  offsetof(ClassDesc, init) == 24 && offsetof(ClassDesc, inheritedProc) == 56,
              "a pointer, four 32-bit fields, five pointers");
static_assert(sizeof(KeyTableRow) == 16, "rows have a 16-byte stride");
static_assert(sizeof(WalkRequest) == 16, "two words");
static_assert(sizeof(CallbackBinding) == 24, "three words");
// The name ends at 20 + 1024 = 1044, which rounds up to 1048 because the pointers need 8-byte
// alignment.
static_assert(sizeof(LoadContext) == 1048 && offsetof(LoadContext, namePrefixLength) == 16 &&
                  offsetof(LoadContext, name) == 20,
              "two pointers, the length, the name, 4 bytes of padding");
// Only dc grows here: it still starts at 24, so the size goes from 24 + 4 = 28 to 24 + 8 = 32.
static_assert(sizeof(PaintContext) == 32 && offsetof(PaintContext, dc) == 24, "dc last");
static_assert(sizeof(UiMessage) == 48 && offsetof(UiMessage, wParam) == 16 &&
                  offsetof(UiMessage, cursorX) == 32 && offsetof(UiMessage, time) == 40,
              "padding after message and at the end");
static_assert(sizeof(UiEvent) == 32 && offsetof(UiEvent, detail) == 8 && offsetof(UiEvent, x) == 24,
              "padding after type");
#endif
static_assert(sizeof(KZRect) == 16 && sizeof(KZPoint) == 8 && sizeof(KZSize) == 8, "geometry");
static_assert(sizeof(KZWChar) == 2, "UTF-16");
static_assert(sizeof(KZWord) == sizeof(void*), "a word holds a handle");
// The lowest byte holds the first letter: 0x65 'e', 0x6C 'l', 0x65 'e', 0x6D 'm'.
static_assert(TYPE_ELEM == 0x6D656C65u && TYPE_CATA == 0x61746163u, "four-character ids");

TEST(Headers, CAndCxxAgreeOnRecordSizes) {
    // The numbers are selectors shared with KzCHeaderFacts, so a renumbering must be made on both
    // sides.
    const struct { int which; size_t size; } cases[] = {
        {0, sizeof(ClassDesc)},   {1, sizeof(KeyTableRow)}, {2, sizeof(LoadContext)},
        {3, sizeof(PaintContext)}, {4, sizeof(UiMessage)},  {5, sizeof(UiEvent)},
        {6, sizeof(WalkRequest)}, {7, sizeof(CallbackBinding)},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<size_t>(KzCHeaderFacts(c.which)), c.size) << c.which;
    // Selector 8 stays out of the table because its expected answer is 1, not a record's size.
    EXPECT_EQ(KzCHeaderFacts(8), 1);
}

TEST(Headers, FourCharacterIdsAreTheirBytesInTextOrder) {
    const uint32_t id = TYPE_CATA;
    // Reading through unsigned char is allowed for any object, and this order holds only on a
    // little-endian target.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&id);
    EXPECT_EQ(bytes[0], 'c');
    EXPECT_EQ(bytes[1], 'a');
    EXPECT_EQ(bytes[2], 't');
    EXPECT_EQ(bytes[3], 'a');
}
