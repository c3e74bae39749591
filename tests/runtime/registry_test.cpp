// The class registry and the library's lifetime: counted start-up and shut-down, the
// derivation rules of registration, the sorted parallel lists, lookups along class chains,
// changing an object's class, and what failed list updates leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "env/ui_manager.h"
#include "builtin_classes.h"
#include "runtime/locked_list.h"
#include "runtime/registry.h"
#include "runtime/runtime_fixture.h"

namespace {

using rt::Rec;
using rt::RuntimeTest;

// Answers 1000 + selector + a and ignores handle, family and b, so a result shows which procedure
// ran and with what arguments: selector 1 with a = 2 gives 1003.
KZWord KZ_CALL HostProc(Handle*, uint32_t, uint32_t selector, KZWord a, KZWord) {
    return 1000 + selector + a;
}

// A descriptor whose every field holds a recognisable value, to show what registration wrote.
ClassDesc Poisoned(uint32_t dataSize = 4, KZMessageProc proc = HostProc) {
    // The 0xA5 fill covers padding as well as fields, which matters because Unwritten compares raw
    // bytes. Flags, size, callbacks and procedure get real values afterwards. The callbacks are
    // null so that creating or releasing an object of such a class does not jump through a
    // poisoned pointer.
    ClassDesc d;
    std::memset(&d, 0xA5, sizeof d);
    d.flags = 0x100;
    d.dataSize = dataSize;
    d.init = nullptr;
    d.finish = nullptr;
    d.copy = nullptr;
    d.messageProc = proc;
    return d;
}

// Compares against any snapshot, not just a fresh descriptor: several tests pass one taken after a
// successful registration to show that a later call left the descriptor alone.
bool Unwritten(const ClassDesc& d, const ClassDesc& before) {
    return std::memcmp(&d, &before, sizeof d) == 0;
}

// Returns a copy of the ids in list order, so a caller may unregister classes while looping over
// the result. A missing type list gives an empty vector.
std::vector<KZTypeId> TypeList() {
    std::vector<KZTypeId> types;
    LockedList* list = RegistryTypeList();
    for (int32_t i = 0; list && i < list->count; i++) {
        types.push_back(static_cast<KZTypeId>(GetAt(list, i)));
    }
    return types;
}

// Both lists have the same length and every type id sits beside its own descriptor.
void ExpectParallel() {
    // The ASSERT lines return from this helper and not from the calling test, which carries on
    // after a failure here.
    LockedList* types = RegistryTypeList();
    LockedList* descs = RegistryDescriptorList();
    ASSERT_NE(types, nullptr);
    ASSERT_NE(descs, nullptr);
    ASSERT_EQ(types->count, descs->count);
    for (int32_t i = 0; i < types->count; i++) {
        const auto* d = reinterpret_cast<const ClassDesc*>(GetAt(descs, i));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(static_cast<KZTypeId>(GetAt(types, i)), d->typeId) << "index " << i;
        // Strictly less means the ids ascend and that no id occurs twice. The casts to uintptr_t
        // make the comparison unsigned, so ids with the top bit set belong at the end.
        if (i > 0) {
            EXPECT_LT(static_cast<uintptr_t>(GetAt(types, i - 1)),
                      static_cast<uintptr_t>(GetAt(types, i)));
        }
    }
}

// Tests form further ids by adding small numbers to this one, so kHost + 1, kHost + 2 and so on
// are taken as free host ids too.
constexpr KZTypeId kHost = KZ_FOURCC('h', 'o', 's', 't');

// ---- start-up and shut-down --------------------------------------------------------------

TEST(LibraryLifetime, InitIsCountedAndOnlyTheLastUninitTearsDown) {
    const int32_t live = PlatLiveAllocations();
    ASSERT_EQ(KZInit(), 0);
    // Removing the reader leaves a mark on the registry. If the second KZInit registered the
    // built-in classes again, the lookup after it would find the reader.
    ASSERT_EQ(UnregisterCKZClass(TYPE_READER), 1);
    EXPECT_EQ(KZInit(), 1);
    EXPECT_EQ(CKZFindInterface(TYPE_READER, TYPE_READER), nullptr) << "registered again";

    // Takes the count from 2 to 1, so the registry, the manager and object creation all have to go
    // on working. The next KZUninit reaches 0 and tears down.
    KZUninit();
    EXPECT_TRUE(RegistryPresent());
    EXPECT_TRUE(UiManagerExists());
    Handle* element = KZCreateObj(TYPE_ELEM);
    EXPECT_NE(element, nullptr);
    KZRelease(element);

    KZUninit();
    EXPECT_FALSE(RegistryPresent());
    EXPECT_FALSE(UiManagerExists());
    EXPECT_EQ(KZCreateObj(TYPE_ELEM), nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live);

    KZUninit();  // the count stays at 0: the next KZInit initialises again
    EXPECT_EQ(KZInit(), 0);
    // The reader removed in the first lifetime is back, which shows that this KZInit ran the full
    // start-up and did not just raise the count.
    EXPECT_NE(CKZFindInterface(TYPE_READER, TYPE_READER), nullptr);
    KZUninit();
    EXPECT_EQ(PlatLiveAllocations(), live);
}

// Depends on the count being 0 on entry. The tests that use no fixture therefore have to balance
// their own KZInit calls, or this one would find a live registry.
TEST(LibraryLifetime, NothingAnswersBeforeInit) {
    ClassDesc d = Poisoned();
    const ClassDesc before = d;
    EXPECT_EQ(RegisterCKZClass(TYPE_ROOT, 0, &d), 0);
    EXPECT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &d), 0);
    EXPECT_TRUE(Unwritten(d, before));
    EXPECT_EQ(UnregisterCKZClass(TYPE_ELEM), 0);
    EXPECT_EQ(CKZFindInterface(TYPE_ROOT, TYPE_ROOT), nullptr);
    EXPECT_EQ(KZCreateObj(TYPE_ELEM), nullptr);
    EXPECT_EQ(CKZSetObjType(nullptr, TYPE_ELEM), 0);
    EXPECT_EQ(RegistryTypeList(), nullptr);
}

TEST(LibraryLifetime, InitRegistersTheSixBuiltInClasses) {
    ASSERT_EQ(KZInit(), 0);
    // The expected order is ascending by type id, not the order of registration or derivation:
    // TYPE_CATA stands before its parent TYPE_ELEM.
    EXPECT_EQ(TypeList(), (std::vector<KZTypeId>{TYPE_ROOT, TYPE_ENV, TYPE_POPENV, TYPE_READER,
                                                 TYPE_CATA, TYPE_ELEM}));
    ExpectParallel();
    EXPECT_TRUE(UiManagerExists());

    const ClassDesc* root = RootClassDesc();
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_EQ(root->dataOffset, 0u);
    EXPECT_EQ(root->typeId, TYPE_ROOT);
    EXPECT_EQ(root->flags, 0u);
    // The root's data is the Body header itself, at offset 0. Data of a class directly under the
    // root therefore starts at 0 + sizeof(Body).
    EXPECT_EQ(root->dataSize, sizeof(Body));
    EXPECT_EQ(root->inheritedProc, nullptr);
    EXPECT_NE(root->messageProc, nullptr);
    EXPECT_EQ(root->copy, nullptr);
    EXPECT_EQ(root->finish, nullptr);

    struct Case { const ClassDesc* desc; KZTypeId type; const ClassDesc* parent; };
    const Case cases[] = {
        {ElementClassDesc(), TYPE_ELEM, RootClassDesc()},
        {CatalogClassDesc(), TYPE_CATA, ElementClassDesc()},
        {EnvClassDesc(), TYPE_ENV, RootClassDesc()},
        {PopEnvClassDesc(), TYPE_POPENV, EnvClassDesc()},
        {ReaderClassDesc(), TYPE_READER, RootClassDesc()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.desc->typeId, c.type);
        EXPECT_EQ(c.desc->parent, c.parent);
        // Each class's data begins where its parent's ends. For TYPE_CATA that is the element's
        // offset plus the element's size, so a body holds the whole chain's data one after
        // another.
        EXPECT_EQ(c.desc->dataOffset, c.parent->dataOffset + c.parent->dataSize);
        EXPECT_EQ(c.desc->flags, KZ_CLASS_FLAG_BUILTIN);
        EXPECT_EQ(c.desc->inheritedProc, c.parent->messageProc);
        EXPECT_NE(c.desc->messageProc, nullptr);
        EXPECT_EQ(CKZFindInterface(c.type, c.type), c.desc->messageProc);
    }
    EXPECT_GE(ElementClassDesc()->dataOffset, sizeof(Body));
    KZUninit();
}

TEST(LibraryLifetime, ALaterInitStartsAfreshWithoutHostClasses) {
    ASSERT_EQ(KZInit(), 0);
    ClassDesc host = Poisoned();
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &host), 1);
    // Taken while the first lifetime still runs, so the comparison after the second KZInit covers
    // the parent link, offset and procedures that start-up writes anew.
    const ClassDesc elementBefore = *ElementClassDesc();
    KZUninit();
    EXPECT_EQ(host.typeId, kHost) << "descriptors keep what registration wrote";
    EXPECT_EQ(host.parent, RootClassDesc());

    ASSERT_EQ(KZInit(), 0);
    EXPECT_EQ(CKZFindInterface(kHost, kHost), nullptr);
    EXPECT_EQ(KZCreateObj(kHost), nullptr);
    EXPECT_TRUE(Unwritten(*ElementClassDesc(), elementBefore)) << "rewritten with the same values";
    // The descriptor still carries its old type id and parent from the first lifetime. Those
    // leftovers do not count as being registered, so the same descriptor is accepted again.
    EXPECT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &host), 1);
    KZUninit();
}

TEST(LibraryLifetime, ProcessEntryKeepsTheInstanceAndDetachDestroysTheManager) {
    // The module instance belongs to the whole process, so the old value is put back at the end.
    // Otherwise it would keep pointing at the local token after this test returns.
    void* const saved = PlatModuleInstance();
    int token = 0;
    KZProcessAttach(&token);
    EXPECT_EQ(PlatModuleInstance(), &token);

    ASSERT_EQ(KZInit(), 0);
    KZProcessDetach();
    EXPECT_FALSE(UiManagerExists());
    EXPECT_TRUE(RegistryPresent()) << "detach leaves the registry to KZUninit";
    KZUninit();
    EXPECT_FALSE(RegistryPresent());
    KZProcessDetach();  // nothing left to destroy
    PlatSetModuleInstance(saved);
}

// Exhausted memory at start-up is not reported: the count says initialised, the registry
// answers 0 where it is missing, and the last KZUninit frees whatever was created.
TEST(LibraryLifetime, InitUnderExhaustedMemoryLeaksNothing) {
    const int32_t live = PlatLiveAllocations();
    for (int persistent = 0; persistent <= 1; persistent++) {
        for (int32_t n = 1; n <= 64; n++) {
            SCOPED_TRACE(::testing::Message() << "n " << n << " persistent " << persistent);
            PlatFailAllocations(n, persistent);
            EXPECT_EQ(KZInit(), 0);
            // Failures are switched off before the second KZInit, which answers 1 and just counts;
            // it does not repair what the first one could not create. The KZUninit after it brings
            // the count back to 1.
            PlatFailAllocations(0, 0);
            EXPECT_EQ(KZInit(), 1);
            KZUninit();
            ClassDesc host = Poisoned();
            const ClassDesc before = host;
            const int32_t registered = RegisterCKZClass(kHost, TYPE_ROOT, &host);
            // Without a registry or without the root there is no parent to derive from, so
            // registration must refuse and leave the descriptor untouched. In the other rounds
            // either result is accepted, and the code below follows it.
            if (!RegistryPresent() || CKZFindInterface(TYPE_ROOT, TYPE_ROOT) == nullptr) {
                EXPECT_EQ(registered, 0);
                EXPECT_TRUE(Unwritten(host, before));
            }
            // When the host class was refused, the element is tried instead. It may be missing as
            // well, so a null handle is acceptable there and KZRelease is called with it.
            Handle* h = KZCreateObj(registered ? kHost : TYPE_ELEM);
            if (registered) {
                EXPECT_NE(h, nullptr);
            }
            KZRelease(h);
            if (RegistryPresent()) ExpectParallel();
            KZUninit();
            // Checked in each round, so that a leak is reported with the n and mode that caused it
            // and does not shift the baseline of later rounds.
            ASSERT_EQ(PlatLiveAllocations(), live);
            ASSERT_FALSE(RegistryPresent());
        }
    }
}

TEST(LibraryLifetime, FailedListCreationLeavesTheRegistryAbsent) {
    // Failing either of the first two allocations leaves no registry at all. The failure is a
    // single one and is used up inside KZInit, so nothing has to be switched off before the calls
    // that follow.
    for (int32_t n : {1, 2}) {
        SCOPED_TRACE(n);
        PlatFailAllocations(n, 0);
        EXPECT_EQ(KZInit(), 0);
        EXPECT_FALSE(RegistryPresent());
        ClassDesc host = Poisoned();
        EXPECT_EQ(RegisterCKZClass(TYPE_ROOT, 0, RootClassDesc()), 0);
        EXPECT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &host), 0);
        EXPECT_EQ(KZCreateObj(TYPE_ELEM), nullptr);
        EXPECT_EQ(KZInit(), 1) << "the count says initialised";
        // Two KZInit calls were counted although the registry is absent, so two KZUninit calls are
        // needed before KZInit answers 0 and builds the registry again.
        KZUninit();
        KZUninit();
        EXPECT_EQ(KZInit(), 0);
        EXPECT_TRUE(RegistryPresent());
        KZUninit();
    }
}

// ---- registration ------------------------------------------------------------------------

class RegistryTest : public RuntimeTest {};

TEST_F(RegistryTest, DerivationFillsTheRegisteredFields) {
    ClassDesc a = Poisoned(12);
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ELEM, &a), 1);
    const ClassDesc* elem = ElementClassDesc();
    EXPECT_EQ(a.parent, elem);
    EXPECT_EQ(a.dataOffset, elem->dataOffset + elem->dataSize);
    EXPECT_EQ(a.typeId, kHost);
    // The caller's own 0x100 bit survives, and KZ_CLASS_FLAG_BUILTIN is set beside it even though
    // this is a host class.
    EXPECT_EQ(a.flags, 0x100u | KZ_CLASS_FLAG_BUILTIN);
    EXPECT_EQ(a.dataSize, 12u);
    EXPECT_EQ(a.messageProc, HostProc) << "a given procedure stays";
    EXPECT_EQ(a.inheritedProc, elem->messageProc);

    // A null procedure takes the parent's; the inherited one is the parent's as it stood.
    ClassDesc b = Poisoned(0, nullptr);
    ASSERT_EQ(RegisterCKZClass(kHost + 1, kHost, &b), 1);
    EXPECT_EQ(b.messageProc, HostProc);
    // The inherited procedure comes from the direct parent, here HostProc from a, and not from the
    // element further up. With no procedure of its own, b ends up with the same function in both
    // fields.
    EXPECT_EQ(b.inheritedProc, HostProc);
    EXPECT_EQ(b.dataOffset, a.dataOffset + 12);
    EXPECT_EQ(b.flags, 0x100u | KZ_CLASS_FLAG_BUILTIN);

    // A later sibling changes nothing registered earlier.
    const ClassDesc aBefore = a;
    ClassDesc c = Poisoned();
    ASSERT_EQ(RegisterCKZClass(kHost + 2, kHost, &c), 1);
    EXPECT_TRUE(Unwritten(a, aBefore));
    ExpectParallel();
}

TEST_F(RegistryTest, HostClassWithoutProcedureAnswersAsTheElement) {
    ClassDesc host = Poisoned(0, nullptr);
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ELEM, &host), 1);
    // The parent's procedure is copied into the descriptor at registration, so dispatch on a
    // widget enters the element's procedure directly.
    EXPECT_EQ(host.messageProc, CKZFindInterface(TYPE_ELEM, TYPE_ELEM));
    Handle* element = KZCreateObj(TYPE_ELEM);
    Handle* widget = KZCreateObj(kHost);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(widget, nullptr);
    for (uint32_t selector : {ELEM_GET_TAG, ELEM_GET_VISIBILITY, ELEM_GET_PARENT}) {
        EXPECT_EQ(KZInterface(widget, FAM_ELEM, selector, 0, 0),
                  KZInterface(element, FAM_ELEM, selector, 0, 0))
            << selector;
    }
    KZRelease(widget);
    KZRelease(element);
}

TEST_F(RegistryTest, RefusedRegistrationsWriteNothing) {
    ClassDesc first = Poisoned();
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &first), 1);
    const ClassDesc firstAfter = first;

    struct Case { const char* what; KZTypeId type, parent; };
    // Each row has one reason to be refused. The first, for instance, names a registered parent
    // and passes a fresh descriptor, so the type id alone decides.
    const Case cases[] = {
        {"type id registered already", kHost, TYPE_ELEM},
        {"root again", TYPE_ROOT, 0},
        {"a built-in again", TYPE_ELEM, TYPE_ROOT},
        {"no parent and not the root", KZ_FOURCC('o', 'r', 'p', 'h'), 0},
        {"unregistered parent", KZ_FOURCC('o', 'r', 'p', 'h'), KZ_FOURCC('n', 'o', 'n', 'e')},
    };
    for (const Case& c : cases) {
        ClassDesc d = Poisoned();
        const ClassDesc before = d;
        EXPECT_EQ(RegisterCKZClass(c.type, c.parent, &d), 0) << c.what;
        EXPECT_TRUE(Unwritten(d, before)) << c.what;
    }
    EXPECT_EQ(RegisterCKZClass(KZ_FOURCC('n', 'u', 'l', 'l'), TYPE_ROOT, nullptr), 0);
    EXPECT_TRUE(Unwritten(first, firstAfter)) << "the first registration is untouched";
    EXPECT_EQ(CKZFindInterface(kHost, kHost), HostProc);
    EXPECT_EQ(CKZFindInterface(TYPE_ELEM, TYPE_ELEM), ElementClassDesc()->messageProc);
    // The six built-in classes and the one host class registered above.
    EXPECT_EQ(TypeList().size(), 7u);
    ExpectParallel();
}

TEST_F(RegistryTest, DescriptorsThatWouldBreakBodiesOrChainsAreRefused) {
    ClassDesc a = Poisoned(8);
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &a), 1);
    ClassDesc b = Poisoned(8);
    ASSERT_EQ(RegisterCKZClass(kHost + 1, kHost, &b), 1);

    // The same descriptor under one of its own descendants would close the chain into a loop.
    const ClassDesc aBefore = a;
    // Here a would get b as its parent while b's parent is already a, so a walk up the chain would
    // not end. In the next call kHost names a itself, which would make a its own parent.
    EXPECT_EQ(RegisterCKZClass(kHost + 2, kHost + 1, &a), 0);
    EXPECT_EQ(RegisterCKZClass(kHost + 2, kHost, &a), 0);
    EXPECT_TRUE(Unwritten(a, aBefore));
    ASSERT_EQ(UnregisterCKZClass(kHost), 1);
    // After the unregistration a is in neither list, but b's parent link still points to it.
    // Searching the lists would therefore miss this loop; the check has to follow the parent links
    // from b upwards.
    EXPECT_EQ(RegisterCKZClass(kHost, kHost + 1, &a), 0);
    EXPECT_TRUE(Unwritten(a, aBefore));

    // A body larger than 32 bits can count would be allocated short.
    const uint32_t offset = b.dataOffset + b.dataSize;
    // The end of the new body would be offset + (UINT32_MAX - offset + 1) = 2^32, which wraps to 0
    // in 32 bits. One byte less ends exactly at UINT32_MAX and is accepted.
    ClassDesc huge = Poisoned(UINT32_MAX - offset + 1);
    const ClassDesc hugeBefore = huge;
    EXPECT_EQ(RegisterCKZClass(kHost + 3, kHost + 1, &huge), 0);
    EXPECT_TRUE(Unwritten(huge, hugeBefore));
    ClassDesc largest = Poisoned(UINT32_MAX - offset);
    ASSERT_EQ(RegisterCKZClass(kHost + 3, kHost + 1, &largest), 1);
    // The parent's data already ends at UINT32_MAX, so even a single byte wraps the sum to 0. Here
    // the parent's offset and size overflow together, not the new size alone.
    ClassDesc beyond = Poisoned(1);
    EXPECT_EQ(RegisterCKZClass(kHost + 4, kHost + 3, &beyond), 0);
}

TEST_F(RegistryTest, AReplacementRootMustCarryTheHeaderAndAProcedure) {
    // Only reachable when the root is missing, as after a start-up that ran out of memory.
    ASSERT_EQ(UnregisterCKZClass(TYPE_ROOT), 1);
    // One byte short of the Body header that every object's body starts with. The other descriptor
    // is large enough but has no procedure, and a root has no parent to take one from.
    ClassDesc small = Poisoned(sizeof(Body) - 1);
    ClassDesc silent = Poisoned(sizeof(Body), nullptr);
    EXPECT_EQ(RegisterCKZClass(TYPE_ROOT, 0, &small), 0);
    EXPECT_EQ(RegisterCKZClass(TYPE_ROOT, 0, &silent), 0);
    EXPECT_EQ(RegisterCKZClass(TYPE_ROOT, 0, RootClassDesc()), 1);
    EXPECT_EQ(RootClassDesc()->parent, nullptr);
    EXPECT_EQ(RootClassDesc()->dataOffset, 0u);
    EXPECT_EQ(RootClassDesc()->inheritedProc, nullptr);
    EXPECT_EQ(RootClassDesc()->typeId, TYPE_ROOT);
}

TEST_F(RegistryTest, TypeIdsSortAsUnsignedNumbers) {
    ClassDesc high = Poisoned();
    ClassDesc canvas = Poisoned();
    // Read as a signed 32-bit number this id would be negative and sort first; it has to come
    // last.
    ASSERT_EQ(RegisterCKZClass(0xFFFFFFF0u, TYPE_ROOT, &high), 1);
    ASSERT_EQ(RegisterCKZClass(TYPE_CANVAS, TYPE_ROOT, &canvas), 1);
    EXPECT_EQ(TypeList(), (std::vector<KZTypeId>{TYPE_ROOT, TYPE_ENV, TYPE_POPENV, TYPE_CANVAS,
                                                 TYPE_READER, TYPE_CATA, TYPE_ELEM,
                                                 0xFFFFFFF0u}));
    ClassDesc mid = Poisoned();
    ASSERT_EQ(RegisterCKZClass(0x80000000u, 0xFFFFFFF0u, &mid), 1);
    // 0x80000000 is the smallest signed 32-bit number, yet it belongs at index 7: after the six
    // built-ins and the canvas (indexes 0 to 6) and before 0xFFFFFFF0. Its parent is looked up by
    // an id above the signed range as well.
    EXPECT_EQ(TypeList()[7], 0x80000000u);
    EXPECT_EQ(mid.parent, &high);
    ExpectParallel();
}

TEST_F(RegistryTest, FindInterfaceWalksFromTheClassUp) {
    // The first argument is the class whose procedure is wanted, the second the class where the
    // walk starts. A catalog derives from the element, so this finds it; the reverse on the next
    // line does not, because the walk goes up and not down.
    EXPECT_EQ(CKZFindInterface(TYPE_ELEM, TYPE_CATA), ElementClassDesc()->messageProc);
    EXPECT_EQ(CKZFindInterface(TYPE_CATA, TYPE_ELEM), nullptr);
    EXPECT_EQ(CKZFindInterface(TYPE_POPENV, TYPE_POPENV), PopEnvClassDesc()->messageProc);
    EXPECT_EQ(CKZFindInterface(TYPE_ENV, TYPE_POPENV), EnvClassDesc()->messageProc);
    EXPECT_EQ(CKZFindInterface(TYPE_ROOT, TYPE_READER), RootClassDesc()->messageProc);
    EXPECT_EQ(CKZFindInterface(TYPE_ENV, TYPE_CATA), nullptr);
    EXPECT_EQ(CKZFindInterface(TYPE_ELEM, kHost), nullptr) << "unregistered class";
    EXPECT_EQ(CKZFindInterface(kHost, TYPE_ELEM), nullptr);

    // Reaching past an intermediate class of a host chain.
    ASSERT_TRUE(rt::RegisterChain());
    EXPECT_EQ(CKZFindInterface(rt::kTypeA, rt::kTypeC), Rec().desc[0].messageProc);
    EXPECT_EQ(CKZFindInterface(rt::kTypeB, rt::kTypeC), Rec().desc[1].messageProc);
    EXPECT_EQ(CKZFindInterface(TYPE_ROOT, rt::kTypeC), RootClassDesc()->messageProc);
}

TEST_F(RegistryTest, UnregisterStopsLookupsOnly) {
    ASSERT_TRUE(rt::RegisterChain());
    Handle* b = KZCreateObj(rt::kTypeB);
    ASSERT_NE(b, nullptr);
    const ClassDesc bBefore = Rec().desc[1];

    EXPECT_EQ(UnregisterCKZClass(rt::kTypeB), 1);
    EXPECT_EQ(UnregisterCKZClass(rt::kTypeB), 0);
    EXPECT_EQ(UnregisterCKZClass(kHost), 0);
    ExpectParallel();
    EXPECT_EQ(KZCreateObj(rt::kTypeB), nullptr);
    EXPECT_EQ(CKZFindInterface(rt::kTypeB, rt::kTypeB), nullptr);
    // Only the starting class has to be in the registry. From there the walk follows descriptor
    // links, so it still meets the unregistered kTypeB above kTypeC.
    EXPECT_EQ(CKZFindInterface(rt::kTypeB, rt::kTypeC), Rec().desc[1].messageProc)
        << "a subclass keeps its parent link";
    ClassDesc child = Poisoned();
    EXPECT_EQ(RegisterCKZClass(kHost, rt::kTypeB, &child), 0);
    EXPECT_EQ(CKZSetObjType(b, rt::kTypeB), 0);
    EXPECT_TRUE(Unwritten(Rec().desc[1], bBefore));

    // The live object goes on working with its descriptor.
    EXPECT_EQ(KZGetType(b), rt::kTypeB);
    EXPECT_EQ(KZIsTypeOf(b, rt::kTypeA), 1);
    EXPECT_EQ(KZInterface(b, rt::kFamily, 0, 5, 0), 5);
    EXPECT_EQ(KZInterface(b, rt::kFamily, 1, 5, 0), 105);
    // kTypeC has its own registry entry, so new objects of it can still be created, and their
    // calls pass through the descriptor of the unregistered parent.
    Handle* c = KZCreateObj(rt::kTypeC);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(KZInterface(c, rt::kFamily, 1, 5, 0), 105);
    KZRelease(c);
    KZRelease(b);

    // It can be registered again.
    EXPECT_EQ(RegisterCKZClass(rt::kTypeB, rt::kTypeA, &Rec().desc[1]), 1);
    ExpectParallel();
}

TEST_F(RegistryTest, UnregisteringTheElementKeepsElementsAnswering) {
    Handle* element = KZCreateObj(TYPE_ELEM);
    ASSERT_NE(element, nullptr);
    const KZWord tag = KZInterface(element, FAM_ELEM, ELEM_GET_TAG, 0, 0);
    EXPECT_EQ(UnregisterCKZClass(TYPE_ELEM), 1);
    EXPECT_EQ(KZCreateObj(TYPE_ELEM), nullptr);
    EXPECT_EQ(KZInterface(element, FAM_ELEM, ELEM_GET_TAG, 0, 0), tag);
    EXPECT_EQ(KZGetType(element), TYPE_ELEM);
    KZRelease(element);
}

// Lookups by type id go through a cache in front of the lists; whatever the registrations,
// they must answer what the lists hold.
TEST_F(RegistryTest, LookupsAgreeWithTheListsThroughAnyRegistrationSequence) {
    constexpr int kClasses = 300;  // far more than cache slots: many collide
    std::vector<ClassDesc> first(kClasses, Poisoned()), second(kClasses, Poisoned());
    auto type = [](int i) { return KZ_FOURCC('k', 'e', 'y', 0) + static_cast<KZTypeId>(i); };
    // Checks one id along both routes, procedure lookup and object creation; a null desc means the
    // id must be unknown. Comparing body->desc as well catches an outdated descriptor, not just an
    // outdated procedure.
    auto expectRegistered = [&](int i, const ClassDesc* desc) {
        EXPECT_EQ(CKZFindInterface(type(i), type(i)), desc ? desc->messageProc : nullptr) << i;
        Handle* h = KZCreateObj(type(i));
        EXPECT_EQ(h != nullptr, desc != nullptr) << i;
        if (h) {
            EXPECT_EQ(h->body->desc, desc) << i;
        }
        KZRelease(h);
    };
    KZMessageProc procs[2] = {HostProc, [](Handle*, uint32_t, uint32_t, KZWord, KZWord) -> KZWord {
                                  return 7;
                              }};
    for (int i = 0; i < kClasses; i++) {
        first[i].messageProc = procs[0];
        second[i].messageProc = procs[1];
        ASSERT_EQ(RegisterCKZClass(type(i), TYPE_ROOT, &first[i]), 1);
    }
    // This pass looks up each id while it is registered, so an answer remembered here would be
    // wrong after the unregistrations below. The next pass does the same for absent ids before
    // half of them return.
    for (int i = 0; i < kClasses; i++) expectRegistered(i, &first[i]);
    for (int i = 0; i < kClasses; i += 3) ASSERT_EQ(UnregisterCKZClass(type(i)), 1);
    for (int i = 0; i < kClasses; i++) expectRegistered(i, i % 3 ? &first[i] : nullptr);
    // Of the 100 classes removed (0, 3, 6, ...), the 50 at multiples of 6 come back under the same
    // id with a different descriptor and procedure.
    for (int i = 0; i < kClasses; i += 6) {
        ASSERT_EQ(RegisterCKZClass(type(i), TYPE_ROOT, &second[i]), 1);
    }
    for (int i = 0; i < kClasses; i++) {
        // For example, class 4 still has its first descriptor, class 3 is gone, and class 6
        // answers with its second one.
        expectRegistered(i, i % 3 ? &first[i] : (i % 6 ? nullptr : &second[i]));
    }
    ExpectParallel();
    // The result is ignored because 50 of the ids (3, 9, 15, ...) are already absent and answer 0.
    for (int i = 0; i < kClasses; i++) UnregisterCKZClass(type(i));
    EXPECT_EQ(TypeList().size(), 6u);
}

TEST(LibraryLifetime, NoClassOutlivesTheLastUninit) {
    ASSERT_EQ(KZInit(), 0);
    // The vector has its full size before the first registration. The registry holds the addresses
    // of its elements, so it must not reallocate while they are registered.
    std::vector<ClassDesc> hosts(20, Poisoned());
    for (KZTypeId i = 0; i < hosts.size(); i++) {
        ASSERT_EQ(RegisterCKZClass(kHost + i, TYPE_ROOT, &hosts[i]), 1);
        // Looking each class up in the first lifetime gives any remembered answer a chance to
        // exist, so that the second lifetime can show it was dropped.
        ASSERT_NE(CKZFindInterface(kHost + i, kHost + i), nullptr);
    }
    KZUninit();
    ASSERT_EQ(KZInit(), 0);
    for (KZTypeId i = 0; i < hosts.size(); i++) {
        EXPECT_EQ(CKZFindInterface(kHost + i, kHost + i), nullptr) << i;
        EXPECT_EQ(KZCreateObj(kHost + i), nullptr) << i;
    }
    KZUninit();
}

// ---- CKZSetObjType -----------------------------------------------------------------------

TEST_F(RegistryTest, SetObjTypeMovesBetweenLayoutCompatibleRelatives) {
    ClassDesc base = Poisoned(8);
    ClassDesc thin = Poisoned(0);       // a subclass that adds no data
    ClassDesc thinner = Poisoned(0);    // and one below it
    ClassDesc stranger = Poisoned(8);   // unrelated, the same body size
    ClassDesc thick = Poisoned(4);      // a subclass that adds data
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &base), 1);
    ASSERT_EQ(RegisterCKZClass(kHost + 1, kHost, &thin), 1);
    ASSERT_EQ(RegisterCKZClass(kHost + 2, kHost + 1, &thinner), 1);
    ASSERT_EQ(RegisterCKZClass(kHost + 3, TYPE_ROOT, &stranger), 1);
    ASSERT_EQ(RegisterCKZClass(kHost + 4, kHost, &thick), 1);

    Handle* h = KZCreateObj(kHost);
    ASSERT_NE(h, nullptr);
    // The class has no copy callback, so the copy shares h's body. That is why a type change made
    // through h also shows through copy.
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);

    struct Case { KZTypeId to; int32_t expected; KZTypeId typeAfter; };
    // The rows run in order on one object, and each starts from the type the previous row left.
    // The fifth row thus goes from kHost + 2 straight to kHost, and the refusals after it must
    // leave the object at kHost.
    const Case cases[] = {
        {kHost, 0, kHost},           // the class it has, with a block of its own
        {kHost + 1, 1, kHost + 1},   // down to a subclass without data
        {kHost + 1, 1, kHost + 1},   // to itself, no block of its own
        {kHost + 2, 1, kHost + 2},   // further down
        {kHost, 1, kHost},           // back up past two levels
        {kHost + 3, 0, kHost},       // unrelated
        {kHost + 4, 0, kHost},       // another body size
        {TYPE_ELEM, 0, kHost},
        {KZ_FOURCC('n', 'o', 'n', 'e'), 0, kHost},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CKZSetObjType(h, c.to), c.expected) << c.to;
        EXPECT_EQ(KZGetType(h), c.typeAfter) << c.to;
        EXPECT_EQ(KZGetType(copy), c.typeAfter) << "seen through every sharing handle";
    }
    EXPECT_EQ(CKZSetObjType(nullptr, kHost), 0);
    EXPECT_EQ(CKZSetObjType(h, kHost + 1), 1);
    // HostProc answers 1000 + 1 + 2 = 1003.
    EXPECT_EQ(KZInterface(copy, 0, 1, 2, 0), 1003) << "dispatch follows the body's class";
    KZRelease(copy);
    KZRelease(h);
}

TEST_F(RegistryTest, SetObjTypeRunsNoCallback) {
    ASSERT_TRUE(rt::RegisterChain());
    // Adds no data, so an object can move to it from kTypeC, but it has init and finish callbacks
    // that would show up in the record if the type change ran them.
    ClassDesc thin = Poisoned(0, nullptr);
    thin.init = rt::LevelInit<2>;
    thin.finish = rt::LevelFinish<2>;
    ASSERT_EQ(RegisterCKZClass(kHost, rt::kTypeC, &thin), 1);
    Handle* h = KZCreateObj(rt::kTypeC);
    ASSERT_NE(h, nullptr);
    // Creating the object has already recorded its init calls; they are dropped so that the list
    // shows the type change alone.
    Rec().Clear();
    EXPECT_EQ(CKZSetObjType(h, kHost), 1);
    EXPECT_EQ(KZIsTypeOf(h, kHost), 1);
    EXPECT_TRUE(Rec().calls.empty());
    // The object goes back to the class it was created with before its release, since thin's init
    // did not run on it.
    EXPECT_EQ(CKZSetObjType(h, rt::kTypeC), 1);
    KZRelease(h);
}

// ---- failed list updates -----------------------------------------------------------------

// Fills both registry lists until every slot of their arrays is taken, so that the next
// registration allocates for both.
void FillRegistryToFullArrays(std::vector<ClassDesc>& storage) {
    // The registry keeps the addresses of these descriptors, so push_back must not move them. The
    // reserved 64 has to stay above the number of free slots filled here.
    storage.reserve(64);
    while (RegistryTypeList()->count < RegistryTypeList()->reserved) {
        storage.push_back(Poisoned());
        ASSERT_EQ(RegisterCKZClass(kHost + static_cast<KZTypeId>(storage.size()), TYPE_ROOT,
                                   &storage.back()),
                  1);
    }
    // Both arrays have to be full at the same moment. Otherwise the next registration might
    // allocate for just one list, and counting allocations would no longer tell which insertion
    // fails.
    ASSERT_EQ(RegistryDescriptorList()->count, RegistryDescriptorList()->reserved);
}

TEST_F(RegistryTest, RegistrationWhoseSecondInsertionFailsIsUndone) {
    std::vector<ClassDesc> storage;
    FillRegistryToFullArrays(storage);
    const std::vector<KZTypeId> before = TypeList();
    const KZTypeId type = KZ_FOURCC('l', 'a', 't', 'e');

    // With n = 1 nothing has been inserted yet. With n = 2 the type id is already in its list and
    // must be taken out again, or the two lists would no longer match.
    for (int32_t n : {1, 2}) {  // the type list's growth, then the descriptor list's
        ClassDesc d = Poisoned();
        const ClassDesc unwritten = d;
        PlatFailAllocations(n, 0);
        EXPECT_EQ(RegisterCKZClass(type, TYPE_ROOT, &d), 0) << n;
        PlatFailAllocations(0, 0);
        EXPECT_TRUE(Unwritten(d, unwritten)) << n;
        EXPECT_EQ(TypeList(), before) << n;
        ExpectParallel();
        EXPECT_EQ(CKZFindInterface(type, type), nullptr);
        EXPECT_EQ(KZCreateObj(type), nullptr);
    }
    ClassDesc d = Poisoned();
    EXPECT_EQ(RegisterCKZClass(type, TYPE_ROOT, &d), 1);
    EXPECT_EQ(CKZFindInterface(type, type), HostProc);
    ExpectParallel();
}

TEST_F(RegistryTest, UnregistrationSucceedsWhenItsShrinkCannotAllocate) {
    // Enough classes for arrays of 32 slots; unregistering most of them brings the reported
    // capacity down to a quarter of that, where each array would be halved (allocated).
    std::vector<ClassDesc> storage;
    storage.reserve(32);
    // The six built-ins and 14 host classes make 20, and the vector's reserve of 32 keeps their
    // addresses fixed.
    while (RegistryTypeList()->count < 20) {
        storage.push_back(Poisoned());
        ASSERT_EQ(RegisterCKZClass(kHost + 100 + static_cast<KZTypeId>(storage.size()),
                                   TYPE_ROOT, &storage.back()),
                  1);
    }
    ASSERT_EQ(RegistryTypeList()->reserved, 32);
    PlatFailAllocations(1, 1);  // no shrink can allocate
    // TypeList returns a copy, so removing classes does not disturb the loop. Of the 20 classes 18
    // go, leaving the root and the element.
    for (KZTypeId type : TypeList()) {
        if (type != TYPE_ROOT && type != TYPE_ELEM) {
            EXPECT_EQ(UnregisterCKZClass(type), 1) << type;
        }
    }
    PlatFailAllocations(0, 0);
    // With 32 slots this holds once the capacity is 8 or less, which confirms that the loop
    // reached the point where a shrink was attempted and could not allocate.
    EXPECT_LE(RegistryTypeList()->capacity * 4, RegistryTypeList()->reserved) << "a shrink was due";
    EXPECT_EQ(TypeList(), (std::vector<KZTypeId>{TYPE_ROOT, TYPE_ELEM}));
    ExpectParallel();
    EXPECT_EQ(CKZFindInterface(TYPE_CATA, TYPE_CATA), nullptr);
    EXPECT_EQ(KZCreateObj(TYPE_CATA), nullptr) << "no longer registered";
}

TEST_F(RegistryTest, ADescriptorRegisteredAlreadyIsRefusedUnderAnyTypeId) {
    ClassDesc a = Poisoned(8);
    ASSERT_EQ(RegisterCKZClass(kHost, TYPE_ROOT, &a), 1);
    ClassDesc b = Poisoned(8);
    ASSERT_EQ(RegisterCKZClass(kHost + 1, kHost, &b), 1);
    Handle* live = KZCreateObj(kHost + 1);
    ASSERT_NE(live, nullptr);
    const ClassDesc bBefore = b;

    struct Case { const char* what; KZTypeId type, parent; };
    const Case cases[] = {
        {"another type id, another parent", kHost + 2, TYPE_ELEM},
        {"another type id, the same parent", kHost + 2, kHost},
        {"another type id under the root", kHost + 2, TYPE_ROOT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterCKZClass(c.type, c.parent, &b), 0) << c.what;
        EXPECT_TRUE(Unwritten(b, bBefore)) << c.what;
        // The live body points to b. Had the refused call written a new parent into b, this object
        // would no longer count as a kHost.
        EXPECT_EQ(KZIsTypeOf(live, kHost), 1) << c.what << ": the live object keeps its chain";
        EXPECT_EQ(KZGetType(live), kHost + 1) << c.what;
    }
    EXPECT_EQ(RegisterCKZClass(kHost + 2, TYPE_ROOT, ElementClassDesc()), 0) << "a built-in";
    EXPECT_EQ(TypeList().size(), 8u);
    ExpectParallel();
    KZRelease(live);

    // Once unregistered, a descriptor may be registered again.
    ASSERT_EQ(UnregisterCKZClass(kHost + 1), 1);
    // The live object had to be released first: registering b under kHost + 2 rewrites its type
    // id, which an object still using b would then report.
    EXPECT_EQ(RegisterCKZClass(kHost + 2, kHost, &b), 1);
}

}  // namespace
