// Start-up, a host class, and one object's life, end to end through the interface.
#include <gtest/gtest.h>

#include "kzui/kzui.h"

namespace {

int gFinishes = 0;
KZWord KZ_CALL CountFinish(Handle*) { return ++gFinishes; }

TEST(RuntimeSmoke, CreateCopyReleaseThroughTheInterface) {
    ASSERT_EQ(KZInit(), 0);
    // Registration rewrites derived fields in the descriptor, so it can't be const, and static
    // storage keeps it valid after the test body returns.
    static ClassDesc host = {nullptr, 0, 0, 0, 16, nullptr, CountFinish, nullptr, nullptr, nullptr};
    ASSERT_EQ(RegisterCKZClass(KZ_FOURCC('h', 'o', 's', 't'), TYPE_ROOT, &host), 1);
    Handle* h = KZCreateObj(KZ_FOURCC('h', 'o', 's', 't'));
    ASSERT_NE(h, nullptr);
    Handle* c = KZCopyObject(h);
    ASSERT_NE(c, nullptr);
    // The copy still shares the body, so the finish count stays 0 here and reaches 1 only when c
    // goes.
    KZRelease(h);
    EXPECT_EQ(gFinishes, 0);
    KZRelease(c);
    EXPECT_EQ(gFinishes, 1);
    Handle* e = KZCreateObj(TYPE_ELEM);
    // The type check also accepts an ancestor class, not just the exact type.
    EXPECT_EQ(KZIsTypeOf(e, TYPE_ROOT), 1);
    KZRelease(e);
    KZUninit();
}

}  // namespace
