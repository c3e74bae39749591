// The shipped library loaded the way a host loads it: every name of the interface resolves
// undecorated, the entry point runs, and calls through the exported addresses (in the C calling
// convention) reach a working object runtime.
#include <gtest/gtest.h>

#include <string.h>

#include "kzui/kzui.h"
#include "support/shipped_library.h"

namespace {

typedef int32_t(KZ_CALL* InitFn)(void);
typedef void(KZ_CALL* UninitFn)(void);
typedef Handle*(KZ_CALL* CreateObjFn)(KZTypeId type);
typedef KZTypeId(KZ_CALL* GetTypeFn)(Handle* h);
typedef int32_t(KZ_CALL* IsTypeOfFn)(Handle* h, KZTypeId type);
typedef int32_t(KZ_CALL* HandleFn)(Handle* h);
typedef Handle*(KZ_CALL* RetainFn)(Handle* h);
typedef KZMessageProc(KZ_CALL* FindInterfaceFn)(KZTypeId ancestor, KZTypeId type);

template <typename Fn>
Fn Resolve(void* library, const char* name) {
    return reinterpret_cast<Fn>(ShippedLibrarySymbol(library, name));
}

class ShippedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = ShippedLibraryLoad();
        ASSERT_NE(library_, nullptr) << "the shipped library does not load";
    }
    void TearDown() override {
        if (library_) {
            EXPECT_EQ(ShippedLibraryUnload(library_), 1);
        }
    }
    void* library_ = nullptr;
};

TEST_F(ShippedLibrary, ExportsEveryNameOfTheInterface) {
    // The interface is the EXPORTS section of the module definition the DLL is linked with.
    FILE* list = OpenSourceTreeFile("src/kzui.def");
    ASSERT_NE(list, nullptr);
    char line[128];
    int names = 0;
    bool inExports = false;
    while (fgets(line, sizeof line, list)) {
        const char* name = line + strspn(line, " \t");
        line[strcspn(line, "\r\n;")] = 0;
        char* end = line + strlen(line);
        while (end > name && (end[-1] == ' ' || end[-1] == '\t')) *--end = 0;
        if (strcmp(name, "EXPORTS") == 0) {
            inExports = true;
            continue;
        }
        const char c = name[0];
        if (!inExports || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')) continue;
        ++names;
        EXPECT_NE(ShippedLibrarySymbol(library_, name), nullptr) << name;
    }
    fclose(list);
    EXPECT_GT(names, 0);
    EXPECT_EQ(ShippedLibrarySymbol(library_, "PlatHeapAlloc"), nullptr) << "internals stay inside";
}

TEST_F(ShippedLibrary, RunsTheObjectRuntimeThroughItsExports) {
    auto init = Resolve<InitFn>(library_, "KZInit");
    auto uninit = Resolve<UninitFn>(library_, "KZUninit");
    auto create = Resolve<CreateObjFn>(library_, "KZCreateObj");
    auto getType = Resolve<GetTypeFn>(library_, "KZGetType");
    auto isTypeOf = Resolve<IsTypeOfFn>(library_, "KZIsTypeOf");
    auto retain = Resolve<RetainFn>(library_, "KZRetain");
    auto retainCount = Resolve<HandleFn>(library_, "KZRetainCount");
    auto release = Resolve<HandleFn>(library_, "KZRelease");
    auto findInterface = Resolve<FindInterfaceFn>(library_, "CKZFindInterface");
    ASSERT_TRUE(init && uninit && create && getType && isTypeOf && retain && retainCount && release &&
                findInterface);

    EXPECT_EQ(create(TYPE_ELEM), nullptr) << "nothing is registered before KZInit";
    EXPECT_EQ(init(), 0) << "this call initialised the library";
    EXPECT_EQ(init(), 1) << "counted";
    EXPECT_NE(findInterface(TYPE_ROOT, TYPE_CATA), nullptr);
    Handle* h = create(TYPE_CATA);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(getType(h), TYPE_CATA);
    EXPECT_EQ(isTypeOf(h, TYPE_ELEM), 1);
    EXPECT_EQ(retain(h), h);
    EXPECT_EQ(retainCount(h), 2);
    release(h);
    EXPECT_EQ(retainCount(h), 1);
    release(h);
    uninit();
    EXPECT_NE(findInterface(TYPE_ROOT, TYPE_CATA), nullptr) << "one KZInit is still counted";
    uninit();
    EXPECT_EQ(findInterface(TYPE_ROOT, TYPE_CATA), nullptr) << "shut down";
}

TEST_F(ShippedLibrary, LoadingAgainSharesTheLoadedCopy) {
    void* again = ShippedLibraryLoad();
    ASSERT_NE(again, nullptr);
    auto init = Resolve<InitFn>(library_, "KZInit");
    auto uninit = Resolve<UninitFn>(library_, "KZUninit");
    auto initAgain = Resolve<InitFn>(again, "KZInit");
    EXPECT_EQ(reinterpret_cast<void*>(init), reinterpret_cast<void*>(initAgain));
    ASSERT_TRUE(init && uninit);
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(initAgain(), 1) << "one library, one count";
    uninit();
    uninit();
    EXPECT_EQ(ShippedLibraryUnload(again), 1);
}

}  // namespace
