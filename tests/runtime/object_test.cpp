// Objects: the handle pool, creation and release with their callback orders, shared bodies
// and private duplicates, type queries, data blocks, dispatch, and exhausted memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "builtin_classes.h"
#include "runtime/runtime_fixture.h"

namespace {

using rt::Call;
using rt::Rec;
using rt::ShareCountOf;
using rt::kTypeA;
using rt::kTypeB;
using rt::kTypeC;

// Checks counted handles that refer to bodies which several handles can share. A handle comes from
// a pool and has a retain count, while the body is allocated separately and has a share count;
// copying adds a handle to a body, and CopyOnWrite splits it off again. The fixture registers a
// three-level class chain whose callbacks log kind, level, handles and share count in Rec(), so
// tests clear that log, act and compare it. Leaks and double frees are looked for through the
// number of live allocations and through which handle slot is handed out next.
constexpr KZTypeId kPlain = KZ_FOURCC('p', 'l', 'a', 'n');  // root child, no callbacks

class ObjectTest : public rt::RuntimeTest {
protected:
    void SetUp() override {
        rt::RuntimeTest::SetUp();
        ASSERT_TRUE(rt::RegisterChain());
        plain_ = {nullptr, 0, 0, 0, 16, nullptr, nullptr, nullptr, nullptr, nullptr};
        // Registers the member itself, and the class goes on using it: a later test sets
        // plain_.finish after this call and expects that callback to run.
        ASSERT_EQ(RegisterCKZClass(kPlain, TYPE_ROOT, &plain_), 1);
    }
    ClassDesc plain_;
};

// ---- the handle pool ---------------------------------------------------------------------

TEST_F(ObjectTest, HandlesFillBlocksOf63AfterTheirHeader) {
    std::vector<Handle*> handles;
    // Taken before the first creation, so the handle block counts in the totals below.
    const int32_t live = PlatLiveAllocations();
    handles.push_back(KZCreateObj(kPlain));
    ASSERT_NE(handles[0], nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live + 2) << "a handle block and a body";
    for (int i = 1; i < 63; i++) {
        handles.push_back(KZCreateObj(kPlain));
        ASSERT_EQ(handles[i], handles[0] + i) << "slot " << i + 1 << " of the first block";
    }
    // One block and 63 bodies. A handle from an existing block costs no allocation of its own.
    EXPECT_EQ(PlatLiveAllocations(), live + 64);
    Handle* second = KZCreateObj(kPlain);  // the 64th handle starts a second block
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live + 66);
    // handles[0] - 1 is where the block's header sits, so the new handle must lie outside the
    // whole first block and not just outside its 63 slots.
    EXPECT_TRUE(second < handles[0] - 1 || second > handles[62]);
    Handle* next = KZCreateObj(kPlain);
    EXPECT_EQ(next, second + 1);

    KZRelease(next);
    KZRelease(second);
    for (Handle* h : handles) KZRelease(h);
    // Again 2, but no longer a block and a body: all 65 bodies are gone and the two handle blocks
    // remain.
    EXPECT_EQ(PlatLiveAllocations(), live + 2) << "handle memory stays until the last KZUninit";
}

TEST_F(ObjectTest, ReleasedHandlesComeBackMostRecentFirst) {
    Handle* a = KZCreateObj(kPlain);
    Handle* b = KZCreateObj(kPlain);
    Handle* c = KZCreateObj(kPlain);
    ASSERT_TRUE(a && b && c);
    // b stays in use between the two, so the released slots are not neighbours and the order they
    // come back in can only be the order of release.
    KZRelease(a);
    KZRelease(c);
    Handle* first = KZCreateObj(kPlain);
    Handle* second = KZCreateObj(kPlain);
    Handle* third = KZCreateObj(kPlain);
    EXPECT_EQ(first, c);
    EXPECT_EQ(second, a);
    EXPECT_EQ(third, c + 1) << "the free list is empty: back to the block";
    for (Handle* h : {first, second, third, b}) KZRelease(h);
}

TEST_F(ObjectTest, FailedCreationGivesTheHandleBack) {
    // Tells the test which slot comes next, and makes sure a handle block exists before the
    // allocations are counted.
    Handle* probe = KZCreateObj(kPlain);
    KZRelease(probe);
    const int32_t live = PlatLiveAllocations();
    // An id that was never registered. Whether or not a handle was taken before the class lookup
    // failed, the same slot must be free afterwards.
    EXPECT_EQ(KZCreateObj(KZ_FOURCC('n', 'o', 'n', 'e')), nullptr);
    EXPECT_EQ(KZCreateObj(0), nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live);
    Handle* h = KZCreateObj(kPlain);
    EXPECT_EQ(h, probe) << "the same slot is handed out again";
    KZRelease(h);
}

// Works without the fixture, because it has to control each KZInit and KZUninit itself.
TEST(ObjectLifetime, PoolIsFreedByTheLastUninit) {
    const int32_t live = PlatLiveAllocations();
    ASSERT_EQ(KZInit(), 0);
    // The answer is the number of initialisations before this one, so two KZUninit calls are
    // needed to shut down.
    ASSERT_EQ(KZInit(), 1);
    std::vector<Handle*> handles;
    // 200 handles do not fit in three blocks of 63 (189), so the last KZUninit has several blocks
    // to free.
    for (int i = 0; i < 200; i++) handles.push_back(KZCreateObj(TYPE_ROOT));
    for (Handle* h : handles) ASSERT_NE(h, nullptr);
    for (Handle* h : handles) KZRelease(h);
    KZUninit();
    const int32_t blocks = PlatLiveAllocations() - live;
    EXPECT_GT(blocks, 0) << "kept while the library is initialised";
    KZUninit();
    EXPECT_EQ(PlatLiveAllocations(), live);

    // Uninitialised: nothing is created and nothing is taken from the pool.
    EXPECT_EQ(KZCreateObj(TYPE_ROOT), nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live);

    // 0 again: after the full shutdown the count starts over and the pool is built anew.
    ASSERT_EQ(KZInit(), 0);
    Handle* h = KZCreateObj(TYPE_ROOT);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(KZRetainCount(h), 1);
    KZRelease(h);
    KZUninit();
    EXPECT_EQ(PlatLiveAllocations(), live);
}

// ---- creation, retain, release -----------------------------------------------------------

TEST_F(ObjectTest, InitRunsFromTheRootDownOnAOneSharerBody) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    // The share count is already 1 in the first entry, so the body is attached to its handle and
    // counted before any init runs. The second handle is null because there is no copy involved.
    EXPECT_EQ(Rec().calls, (std::vector<Call>{{'i', 0, h, nullptr, 1},
                                              {'i', 1, h, nullptr, 1},
                                              {'i', 2, h, nullptr, 1}}));
    EXPECT_EQ(KZRetainCount(h), 1);
    EXPECT_EQ(ShareCountOf(h), 1);
    EXPECT_EQ(h->body->desc, &Rec().desc[2]);
    KZRelease(h);
}

TEST_F(ObjectTest, RetainAndReleaseCountTheHandleAndFinishMostDerivedFirst) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(KZRetain(h), h);
    EXPECT_EQ(KZRetainCount(h), 2);
    Rec().Clear();
    EXPECT_EQ(KZRelease(h), 0);
    EXPECT_EQ(KZRetainCount(h), 1);
    EXPECT_TRUE(Rec().calls.empty()) << "still alive";

    // Counted after the first release, so the difference below belongs to the final one alone.
    const int32_t live = PlatLiveAllocations();
    EXPECT_EQ(KZRelease(h), 0);
    ASSERT_EQ(Rec().calls.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Rec().calls[i].kind, 'f');
        // Finish runs in the opposite order to init: C, then B, then A.
        EXPECT_EQ(Rec().calls[i].level, 2 - i);
        EXPECT_EQ(Rec().calls[i].first, h);
        // The share count has dropped to 0 before the first finish callback is called, and the
        // body is still there for the callbacks to read.
        EXPECT_EQ(Rec().calls[i].shareCount, 0);
    }
    EXPECT_EQ(PlatLiveAllocations(), live - 1) << "the body is freed";
}

TEST_F(ObjectTest, NullHandlesAnswerZeroEverywhere) {
    EXPECT_EQ(KZRetain(nullptr), nullptr);
    EXPECT_EQ(KZRelease(nullptr), 0);
    EXPECT_EQ(KZRetainCount(nullptr), 0);
    EXPECT_EQ(KZCopyObject(nullptr), nullptr);
    // 0 stands for failure here; with a real handle the answers are 1 for a body that was already
    // private and 2 for a new one.
    EXPECT_EQ(CopyOnWrite(nullptr), 0);
    EXPECT_EQ(KZGetType(nullptr), 0u);
    EXPECT_EQ(KZIsTypeOf(nullptr, TYPE_ROOT), 0);
    EXPECT_EQ(KZInterface(nullptr, rt::kFamily, 0, 1, 2), 0);
    EXPECT_EQ(CKZGetObjData(TYPE_ROOT, nullptr), nullptr);
    EXPECT_EQ(CKZGetObjDataC(RootClassDesc(), nullptr), nullptr);
    EXPECT_TRUE(Rec().calls.empty());
    // The other null: a real handle with a missing class descriptor also gives no data.
    Handle* h = KZCreateObj(kPlain);
    EXPECT_EQ(CKZGetObjDataC(nullptr, h), nullptr);
    KZRelease(h);
}

// A finish callback that releases its own object: in balanced pairs, as a self-addressed
// attach does, or giving back more than it took. Either way the object is finished once, its
// body freed once and its handle given back once: the release that is finishing it does that,
// the ones inside do nothing.
int gFinishes = 0;
// How many releases the callback makes beyond its balanced pairs; the test sets it before each
// object is released.
int gExtraReleases = 0;
// Runs in the middle of the final release. A nested release that took the count reaching 0 as its
// cue would start the chain again, and gFinishes would go above 1.
KZWord KZ_CALL SelfReleasingFinish(Handle* h) {
    gFinishes++;
    EXPECT_EQ(KZRetainCount(h), 1);
    KZRetain(h);
    KZRelease(h);
    for (int i = 0; i < gExtraReleases; ++i) KZRelease(h);
    KZRelease(KZRetain(h));  // a balanced pair, after the count may have gone to 0 or below
    return 0;
}

TEST_F(ObjectTest, FinishThatReleasesItsOwnObjectFinishesAndGivesBackOnce) {
    ClassDesc selfish = {nullptr, 0, 0, 0, 4, nullptr, SelfReleasingFinish, nullptr, nullptr,
                         nullptr};
    // Derived from C, so on release this callback runs first and the three recording levels
    // follow.
    ASSERT_EQ(RegisterCKZClass(KZ_FOURCC('s', 'e', 'l', 'f'), kTypeC, &selfish), 1);
    for (int extra : {0, 1, 2}) {
        SCOPED_TRACE(extra);
        gExtraReleases = extra;
        gFinishes = 0;
        Handle* h = KZCreateObj(KZ_FOURCC('s', 'e', 'l', 'f'));
        ASSERT_NE(h, nullptr);
        const int32_t live = PlatLiveAllocations();
        Rec().Clear();
        KZRelease(h);
        EXPECT_EQ(gFinishes, 1);
        // The self-releasing callback does not log itself, so the three entries are C, B and A,
        // once each.
        EXPECT_EQ(Rec().calls.size(), 3u) << "the rest of the chain finishes once";
        EXPECT_EQ(PlatLiveAllocations(), live - 1) << "the body is freed once";
        // Two creations are needed: a slot put on the free list twice would be handed out to both
        // a and b.
        Handle* a = KZCreateObj(kPlain);
        Handle* b = KZCreateObj(kPlain);
        EXPECT_EQ(a, h) << "given back once, at the front of the free list";
        EXPECT_NE(b, a);
        KZRelease(a);
        KZRelease(b);
    }
}

// ---- copies ------------------------------------------------------------------------------

TEST_F(ObjectTest, CopyWithoutCallbacksSharesTheBodyUntilTheLastRelease) {
    int finishes = 0;
    // A lambda without captures can use a static but not a local variable, and the callback has to
    // be a plain function pointer.
    static int* counter;
    counter = &finishes;
    plain_.finish = [](Handle*) -> KZWord { return ++*counter; };
    Handle* h = KZCreateObj(kPlain);
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, h);
    // Two handles on one body: each has a retain count of 1, while the body's share count is 2.
    EXPECT_EQ(copy->body, h->body);
    EXPECT_EQ(KZRetainCount(copy), 1);
    EXPECT_EQ(KZRetainCount(h), 1);
    EXPECT_EQ(ShareCountOf(h), 2);
    KZRelease(h);
    // The first release only lowers the share count from 2 to 1; finish belongs to the body and
    // waits for its last handle.
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(ShareCountOf(copy), 1);
    KZRelease(copy);
    EXPECT_EQ(finishes, 1);
}

TEST_F(ObjectTest, CopyRunsCopyCallbacksFromTheRootDownOnTheSharedBody) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    Rec().Clear();
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);
    // Each callback gets the source first and the copy second, and already sees 2 sharers, so the
    // copy is attached before the callbacks start.
    EXPECT_EQ(Rec().calls, (std::vector<Call>{{'c', 0, h, copy, 2},
                                              {'c', 1, h, copy, 2},
                                              {'c', 2, h, copy, 2}}));
    EXPECT_EQ(KZGetType(copy), kTypeC);
    Rec().Clear();
    KZRelease(h);
    KZRelease(copy);
    EXPECT_EQ(Rec().calls.size(), 3u) << "one finish chain for the one body";
}

TEST_F(ObjectTest, RefusedCopyStopsTheChainAndLeavesTheSourceAsItWas) {
    for (int refuse = 0; refuse < 3; refuse++) {
        SCOPED_TRACE(refuse);
        Handle* h = KZCreateObj(kTypeC);
        ASSERT_NE(h, nullptr);
        const int32_t live = PlatLiveAllocations();
        Rec().Clear();
        Rec().refuseCopyAt = refuse;
        // The plain class records nothing, so this probe leaves the cleared log empty.
        Handle* freeHead = KZCreateObj(kPlain);  // learn which handle the copy will take
        KZRelease(freeHead);
        EXPECT_EQ(KZCopyObject(h), nullptr);
        // Levels 0 to the refusing one are called and no finish follows, because the body still
        // belongs to the source.
        ASSERT_EQ(Rec().calls.size(), static_cast<size_t>(refuse + 1));
        EXPECT_EQ(Rec().calls.back().level, refuse);
        EXPECT_EQ(Rec().calls.back().second, freeHead);
        EXPECT_EQ(ShareCountOf(h), 1);
        EXPECT_EQ(KZRetainCount(h), 1);
        EXPECT_EQ(PlatLiveAllocations(), live);
        Handle* again = KZCreateObj(kPlain);
        EXPECT_EQ(again, freeHead) << "the refused copy's handle is back in the pool";
        KZRelease(again);
        // Switched off before the next round, which sets a new level to refuse.
        Rec().refuseCopyAt = -1;
        KZRelease(h);
    }
}

TEST_F(ObjectTest, RefusalAfterAPrivateDuplicateFinishesTheDuplicate) {
    // Level 0 makes the copy private (as the element does); level 2 then refuses.
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    Body* body = h->body;
    const int32_t live = PlatLiveAllocations();
    Rec().Clear();
    // Makes the root-most copy callback split the body off, so by the time of the refusal the copy
    // no longer shares with its source.
    Rec().copyOnWriteAt = 0;
    Rec().refuseCopyAt = 2;
    EXPECT_EQ(KZCopyObject(h), nullptr);
    EXPECT_EQ(h->body, body);
    EXPECT_EQ(ShareCountOf(h), 1);
    EXPECT_EQ(PlatLiveAllocations(), live) << "the private duplicate was freed";
    int finishes = 0;
    // Counts finish entries alone, as the log holds copy entries too. Three means one chain, the
    // duplicate's; the source is still alive.
    for (const Call& c : Rec().calls) finishes += c.kind == 'f';
    EXPECT_EQ(finishes, 3);
    Rec().refuseCopyAt = -1;
    KZRelease(h);
}

TEST_F(ObjectTest, CopyOnWriteMakesAPrivateBodyOnlyWhenShared) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    Body* body = h->body;
    Rec().Clear();
    // 1 means that the body was private already: nothing is copied and no callback runs.
    EXPECT_EQ(CopyOnWrite(h), 1);
    EXPECT_EQ(h->body, body);
    EXPECT_TRUE(Rec().calls.empty());

    ASSERT_EQ(KZInterface(h, rt::kFamily, 11, 42, 0), 1);  // level B's value = 42
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);
    Rec().Clear();
    const int32_t live = PlatLiveAllocations();
    // 2 means that a new body was made. The handle stays the same, so the allocations rise by one.
    EXPECT_EQ(CopyOnWrite(copy), 2);
    EXPECT_EQ(PlatLiveAllocations(), live + 1);
    EXPECT_NE(copy->body, body);
    EXPECT_EQ(h->body, body);
    EXPECT_EQ(ShareCountOf(h), 1);
    EXPECT_EQ(ShareCountOf(copy), 1);
    EXPECT_EQ(copy->body->desc, body->desc);
    // The source is null in these entries, which sets them apart from those of KZCopyObject, and
    // the share count is 1 because the new body has no other user.
    EXPECT_EQ(Rec().calls, (std::vector<Call>{{'c', 0, nullptr, copy, 1},
                                              {'c', 1, nullptr, copy, 1},
                                              {'c', 2, nullptr, copy, 1}}));
    EXPECT_EQ(KZInterface(copy, rt::kFamily, 21, 0, 0), 42) << "duplicated byte for byte";

    // Selector 11 stores a value at level B and 21 reads it back. Writing through the copy must
    // leave the 42 seen through h alone.
    ASSERT_EQ(KZInterface(copy, rt::kFamily, 11, 7, 0), 1);
    EXPECT_EQ(KZInterface(h, rt::kFamily, 21, 0, 0), 42) << "not seen through the other";
    EXPECT_EQ(KZInterface(copy, rt::kFamily, 21, 0, 0), 7);
    EXPECT_EQ(CopyOnWrite(copy), 1);
    KZRelease(copy);
    KZRelease(h);
}

TEST_F(ObjectTest, RefusedDuplicateKeepsThePrivateBody) {
    Handle* h = KZCreateObj(kTypeC);
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);
    Rec().Clear();
    Rec().refuseCopyAt = 1;
    // 0 does not mean that nothing changed: the copy has left the shared body by then. When the
    // allocation itself fails, the handle keeps the shared one.
    EXPECT_EQ(CopyOnWrite(copy), 0);
    EXPECT_EQ(Rec().calls.size(), 2u);
    EXPECT_NE(copy->body, h->body) << "the private body stays as the callbacks left it";
    EXPECT_EQ(ShareCountOf(h), 1);
    EXPECT_EQ(ShareCountOf(copy), 1);
    Rec().refuseCopyAt = -1;
    Rec().Clear();
    KZRelease(copy);
    KZRelease(h);
    // Three finish entries for each of the two bodies, which shows that a refused duplicate is
    // still finished in full.
    EXPECT_EQ(Rec().calls.size(), 6u) << "two bodies, two finish chains";
}

TEST_F(ObjectTest, EnvironmentsAndReadersCannotBeCopied) {
    for (KZTypeId type : {TYPE_ENV, TYPE_READER}) {
        Handle* h = KZCreateObj(type);
        ASSERT_NE(h, nullptr) << type;
        EXPECT_EQ(KZCopyObject(h), nullptr) << type;
        // The refusal has to take back the sharer that the attempted copy added.
        EXPECT_EQ(ShareCountOf(h), 1);
        KZRelease(h);
    }
}

// ---- types, data, dispatch ---------------------------------------------------------------

TEST_F(ObjectTest, TypeQueriesWalkTheChain) {
    Handle* catalog = KZCreateObj(TYPE_CATA);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(KZGetType(catalog), TYPE_CATA);
    struct Case { KZTypeId type; int32_t expected; };
    // A catalog is also an element and a root object. An unrelated class, a test class and the id
    // 0 are not in its chain.
    const Case cases[] = {{TYPE_CATA, 1}, {TYPE_ELEM, 1}, {TYPE_ROOT, 1}, {TYPE_ENV, 0},
                          {kTypeA, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(KZIsTypeOf(catalog, c.type), c.expected) << c.type;

    auto* base = reinterpret_cast<char*>(catalog->body);
    EXPECT_EQ(CKZGetObjData(TYPE_ELEM, catalog), base + ElementClassDesc()->dataOffset);
    EXPECT_EQ(CKZGetObjData(TYPE_CATA, catalog), base + CatalogClassDesc()->dataOffset);
    // The root's data starts at the body itself, with no offset.
    EXPECT_EQ(CKZGetObjData(TYPE_ROOT, catalog), base);
    EXPECT_EQ(CKZGetObjData(TYPE_ENV, catalog), nullptr);
    EXPECT_EQ(CKZGetObjDataC(ElementClassDesc(), catalog), base + ElementClassDesc()->dataOffset);
    // The unchecked form trusts its caller: any descriptor's offset into this body.
    EXPECT_EQ(CKZGetObjDataC(EnvClassDesc(), catalog), base + EnvClassDesc()->dataOffset);
    KZRelease(catalog);
}

TEST_F(ObjectTest, DataBlocksFollowEachOtherRootFirst) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    auto* base = reinterpret_cast<char*>(h->body);
    // Sizes add up from the root: A's block follows the Body, B's comes one LevelData later and
    // C's two later.
    EXPECT_EQ(CKZGetObjData(kTypeA, h), base + sizeof(Body));
    EXPECT_EQ(CKZGetObjData(kTypeB, h), base + sizeof(Body) + sizeof(rt::LevelData));
    EXPECT_EQ(CKZGetObjData(kTypeC, h), base + sizeof(Body) + 2 * sizeof(rt::LevelData));
    for (int level = 0; level < 3; level++) {
        EXPECT_EQ(rt::DataOf(level, h)->level, level) << "written by that level's init";
    }
    Handle* b = KZCreateObj(kTypeB);
    // The search goes from the object's own class towards the root, so an object of class B never
    // meets C.
    EXPECT_EQ(CKZGetObjData(kTypeC, b), nullptr) << "a subclass is not in the chain";
    KZRelease(b);
    KZRelease(h);
}

TEST_F(ObjectTest, InterfaceCallsTheBodysClassWithTheArguments) {
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    struct Case { uint32_t family, selector; KZWord a; KZWord expected; };
    // Each recording level answers its own number times 100 plus the argument, so 105 shows that B
    // answered: 1 * 100 + 5.
    const Case cases[] = {
        {rt::kFamily, 2, 5, 205},  // answered by C itself
        {rt::kFamily, 1, 5, 105},  // passed on to B
        {rt::kFamily, 0, 5, 5},    // to A
        {rt::kFamily, 3, 5, 0},    // to the root, which answers 0
        {FAM_ELEM, 2, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KZInterface(h, c.family, c.selector, c.a, 0), c.expected) << c.selector;
    }
    Handle* copy = KZCopyObject(h);
    // The copy shares the body and so its class: C answers 2 * 100 + 1.
    EXPECT_EQ(KZInterface(copy, rt::kFamily, 2, 1, 0), 201);
    KZRelease(copy);
    KZRelease(h);
}

// Hands back exactly what it was given, to show the words pass unchanged.
Handle* gSeenSelf;
// Written by EchoProc and read after the call, to check the arguments on the far side of the
// dispatch.
uint32_t gSeenFamily, gSeenSelector;
KZWord gSeenA, gSeenB;
KZWord KZ_CALL EchoProc(Handle* self, uint32_t family, uint32_t selector, KZWord a, KZWord b) {
    gSeenSelf = self;
    gSeenFamily = family;
    gSeenSelector = selector;
    gSeenA = a;
    gSeenB = b;
    // Depends on both words, so the caller's check of the result covers them as well as the return
    // path.
    return a ^ b;
}

TEST_F(ObjectTest, InterfacePassesEveryWordUnchanged) {
    ClassDesc echo = {nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, EchoProc, nullptr};
    ASSERT_EQ(RegisterCKZClass(KZ_FOURCC('e', 'c', 'h', 'o'), TYPE_ROOT, &echo), 1);
    Handle* h = KZCreateObj(KZ_FOURCC('e', 'c', 'h', 'o'));
    ASSERT_NE(h, nullptr);
    int storage = 0;
    // A real address uses the full width of a word, so a path that cut words to 32 bits would show
    // on a 64-bit platform.
    const KZWord a = reinterpret_cast<KZWord>(&storage);
    const KZWord b = static_cast<KZWord>(-2);
    // Both numbers have their top bit set, which would expose a detour through a signed or
    // narrower type.
    EXPECT_EQ(KZInterface(h, 0x80000001u, 0xFFFFFFFFu, a, b), a ^ b);
    EXPECT_EQ(gSeenSelf, h);
    EXPECT_EQ(gSeenFamily, 0x80000001u);
    EXPECT_EQ(gSeenSelector, 0xFFFFFFFFu);
    EXPECT_EQ(gSeenA, a);
    EXPECT_EQ(gSeenB, b);
    KZRelease(h);
}

// ---- exhausted memory --------------------------------------------------------------------

TEST_F(ObjectTest, FailedHandleBlockCreatesNothing) {
    const int32_t live = PlatLiveAllocations();
    // One failure only, so the creation further down succeeds and shows that nothing was left half
    // done.
    PlatFailAllocations(1, 0);  // the first handle block
    EXPECT_EQ(KZCreateObj(kTypeC), nullptr);
    EXPECT_TRUE(Rec().calls.empty());
    EXPECT_EQ(PlatLiveAllocations(), live);
    Handle* h = KZCreateObj(kTypeC);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PlatLiveAllocations(), live + 2);

    // A copy that needs a new block: fill the first block, then fail the second.
    std::vector<Handle*> fill;
    // Each creation adds one body as long as the first block has room. An extra allocation would
    // be a second block and end the loop early, which the check on the size then reports.
    while (PlatLiveAllocations() == live + 2 + static_cast<int32_t>(fill.size())) {
        Handle* f = KZCreateObj(kPlain);
        ASSERT_NE(f, nullptr);
        fill.push_back(f);
        // 62 handles and h make 63, a full block.
        if (fill.size() == 62) break;
    }
    ASSERT_EQ(fill.size(), 62u);
    Rec().Clear();
    // A copy shares its body, so the one allocation it needs here is the new handle block, and
    // that is the one that fails.
    PlatFailAllocations(1, 0);
    EXPECT_EQ(KZCopyObject(h), nullptr);
    EXPECT_TRUE(Rec().calls.empty());
    EXPECT_EQ(ShareCountOf(h), 1);
    for (Handle* f : fill) KZRelease(f);
    KZRelease(h);
}

TEST_F(ObjectTest, FailedBodyGivesTheHandleBackAndRunsNoInit) {
    // Puts a handle block in place first; without it the injected failure would hit the block and
    // not the body.
    Handle* probe = KZCreateObj(kPlain);
    KZRelease(probe);
    const int32_t live = PlatLiveAllocations();
    Rec().Clear();
    PlatFailAllocations(1, 0);
    EXPECT_EQ(KZCreateObj(kTypeC), nullptr);
    EXPECT_TRUE(Rec().calls.empty());
    EXPECT_EQ(PlatLiveAllocations(), live);
    Handle* h = KZCreateObj(kTypeC);
    // The handle taken for the failed creation went back to the front of the free list.
    EXPECT_EQ(h, probe);
    KZRelease(h);
}

TEST_F(ObjectTest, FailedPrivateBodyLeavesTheHandleAsItWas) {
    Handle* h = KZCreateObj(kTypeC);
    Handle* copy = KZCopyObject(h);
    ASSERT_NE(copy, nullptr);
    Body* shared = h->body;
    Rec().Clear();
    const int32_t live = PlatLiveAllocations();
    // The copy already has its handle, so the allocation that fails is the one for the private
    // body.
    PlatFailAllocations(1, 0);
    EXPECT_EQ(CopyOnWrite(copy), 0);
    EXPECT_EQ(copy->body, shared);
    EXPECT_EQ(ShareCountOf(h), 2);
    EXPECT_EQ(KZRetainCount(copy), 1);
    // The body is allocated before any copy callback runs, so there is nothing for the callbacks
    // to undo.
    EXPECT_TRUE(Rec().calls.empty());
    EXPECT_EQ(PlatLiveAllocations(), live);
    // The same call works once memory is back, as the failed attempt left both handles on the
    // shared body.
    EXPECT_EQ(CopyOnWrite(copy), 2);
    KZRelease(copy);
    KZRelease(h);
}

}  // namespace
