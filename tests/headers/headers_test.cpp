// The public records look the same from C and from C++, and on the 32-bit target they have
// exactly the interface's layout.
#include <gtest/gtest.h>

#include <cstddef>

#include "kzui/kzui.h"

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
#endif
static_assert(sizeof(KZRect) == 16 && sizeof(KZPoint) == 8 && sizeof(KZSize) == 8, "geometry");
static_assert(sizeof(KZWChar) == 2, "UTF-16");
static_assert(sizeof(KZWord) == sizeof(void*), "a word holds a handle");
static_assert(TYPE_ELEM == 0x6D656C65u && TYPE_CATA == 0x61746163u, "four-character ids");

TEST(Headers, CAndCxxAgreeOnRecordSizes) {
    const struct { int which; size_t size; } cases[] = {
        {0, sizeof(ClassDesc)},   {1, sizeof(KeyTableRow)}, {2, sizeof(LoadContext)},
        {3, sizeof(PaintContext)}, {4, sizeof(UiMessage)},  {5, sizeof(UiEvent)},
        {6, sizeof(WalkRequest)}, {7, sizeof(CallbackBinding)},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<size_t>(KzCHeaderFacts(c.which)), c.size) << c.which;
    EXPECT_EQ(KzCHeaderFacts(8), 1);
}

TEST(Headers, FourCharacterIdsAreTheirBytesInTextOrder) {
    const uint32_t id = TYPE_CATA;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&id);
    EXPECT_EQ(bytes[0], 'c');
    EXPECT_EQ(bytes[1], 'a');
    EXPECT_EQ(bytes[2], 't');
    EXPECT_EQ(bytes[3], 'a');
}
