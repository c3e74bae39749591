// LockedList and ListCursor: bounds, the 4-slot growth and shrink steps, sorted and linear
// search, cursor bookkeeping, walks that survive changes, and failed resizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.h"
#include "runtime/locked_list.h"

namespace {

// Drives a growable array of words through its free functions and reads the struct's own fields to
// check the bookkeeping behind the answers. The fixture hands a test an empty list and compares
// the number of live allocations before creation with the number after destruction, so a leaked
// array fails the test that caused it. Cursors are linked into the list they walk, and insertions
// and removals are expected to adjust their positions. Comparison callbacks take no context
// argument, so they reach their test through globals. Allocation failures are injected through the
// platform layer and stay armed until they are cleared.
class LockedListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before CreateList, so that an allocation made by creation itself would count as
        // well.
        live_ = PlatLiveAllocations();
        CreateList(&list_);
    }
    void TearDown() override {
        // The failed-growth test ends with every allocation still set to fail; without this reset
        // the next test would inherit that.
        PlatFailAllocations(0, 0);
        DestroyList(&list_);
        EXPECT_EQ(PlatLiveAllocations(), live_) << "the item array leaked";
    }

    // Appends by inserting at the current count, which is read again for each item. A failed
    // ASSERT returns from this helper only; the calling test goes on with a partly filled list.
    void Fill(std::initializer_list<KZWord> items) {
        for (KZWord item : items) ASSERT_EQ(InsertAt(&list_, list_.count, item), 1);
    }
    // Values run upwards from first: FillCount(9, 100) appends 100 to 108.
    void FillCount(int n, KZWord first = 1) {
        for (int i = 0; i < n; i++) ASSERT_EQ(InsertAt(&list_, list_.count, first + i), 1);
    }
    // Reads the array directly, without the list's functions, which is fine while one thread uses
    // the list. An empty list without an array gives a null range and so an empty vector.
    std::vector<KZWord> Items() const {
        return std::vector<KZWord>(list_.items, list_.items + list_.count);
    }

    // Has no initial values of its own; CreateList in SetUp gives its fields their starting state.
    LockedList list_;
    int32_t live_ = 0;
};

// The smallest multiple of 4 that holds n items.
int32_t SlotsFor(int32_t n) { return (n + 3) / 4 * 4; }

TEST_F(LockedListTest, CreateGivesAnEmptyListWithoutArray) {
    EXPECT_EQ(list_.items, nullptr);
    EXPECT_EQ(list_.count, 0);
    EXPECT_EQ(list_.capacity, 0);
    EXPECT_EQ(list_.cursors, nullptr);
    // Creation alone allocates nothing; the array arrives with the first insertion.
    EXPECT_EQ(PlatLiveAllocations(), live_);
}

TEST_F(LockedListTest, InsertAtKeepsOrderAndRejectsIndexesOutsideZeroToCount) {
    Fill({20});
    EXPECT_EQ(InsertAt(&list_, 0, 10), 1);  // front
    EXPECT_EQ(InsertAt(&list_, 2, 40), 1);  // at count: append
    // Index 2 holds 40 at this point, so 40 has to move up to index 3 to make room.
    EXPECT_EQ(InsertAt(&list_, 2, 30), 1);  // middle
    EXPECT_EQ(Items(), (std::vector<KZWord>{10, 20, 30, 40}));

    // An index equal to count appends, so count + 1 is the first one too far. INT32_MIN below
    // covers the far end of the negative range.
    EXPECT_EQ(InsertAt(&list_, list_.count + 1, 99), 0);
    EXPECT_EQ(InsertAt(&list_, -1, 99), 0);
    EXPECT_EQ(InsertAt(&list_, INT32_MIN, 99), 0);
    EXPECT_EQ(Items(), (std::vector<KZWord>{10, 20, 30, 40}));
    // The list was full at 4 of 4 when the bad indexes came in. Growing before checking the index
    // would show 8 here.
    EXPECT_EQ(list_.capacity, 4);
}

TEST_F(LockedListTest, CapacityGrowsOneStepOfFourAtATime) {
    // The first insertion creates 4 slots, the fifth grows to 8, the ninth to 12.
    for (int32_t n = 1; n <= 40; n++) {
        // The list holds n - 1 items here, and n / 2 never exceeds that, so the index is valid on
        // each round, from 0 for n = 1 to 20 for n = 40.
        ASSERT_EQ(InsertAt(&list_, n / 2, n), 1);
        EXPECT_EQ(list_.capacity, SlotsFor(n)) << "after " << n << " insertions";
    }
}

TEST_F(LockedListTest, RemoveAtShrinksOnlyWhenMoreThanEightSlotsWouldBeFree) {
    FillCount(12);
    while (list_.count > 3) ASSERT_EQ(RemoveAt(&list_, 0), 1);
    // The rule looks at the count before the removal. The last one started from 4 items, and 4 is
    // not below 12 - 8, so the 12 slots stay.
    EXPECT_EQ(list_.capacity, 12);
    ASSERT_EQ(RemoveAt(&list_, 0), 1);  // 3 < 12 - 8: one step down
    EXPECT_EQ(list_.capacity, 8);
    EXPECT_EQ(Items(), (std::vector<KZWord>{11, 12}));
    ASSERT_EQ(RemoveAt(&list_, 1), 1);
    ASSERT_EQ(RemoveAt(&list_, 0), 1);  // 1 item in 8 slots: 8 slots stay
    EXPECT_EQ(list_.capacity, 8);
    EXPECT_EQ(list_.count, 0);
    // With 8 slots the limit is 8 - 8 = 0, which no count is below, so removals never take the
    // capacity under 8.
    EXPECT_NE(list_.items, nullptr) << "an emptied list keeps its array";
}

TEST_F(LockedListTest, CapacityFollowsTheStepRuleOverAnyRemovalSequence) {
    FillCount(37);
    // 37 items give 40 slots. This local copy is then moved by the expected rule alone and never
    // read back from the list, so a wrong step cannot hide.
    int32_t capacity = list_.capacity;
    std::vector<KZWord> model = Items();
    // Remove from the back, the front and the middle in turn; the rule sees only the counts.
    for (int step = 0; !model.empty(); step++) {
        // Steps 0, 1, 2 take the front, the last and the middle item, then the cycle repeats. The
        // index is worked out before either the list or the model changes, so that both drop the
        // same item.
        const int32_t index = step % 3 == 0 ? 0 : (step % 3 == 1 ? list_.count - 1 : list_.count / 2);
        // Must come before RemoveAt, because the rule uses the count from before the removal. From
        // 40 slots the first step down comes at 31 items (31 < 32), the next at 27 (27 < 28).
        if (list_.count < capacity - 8) capacity -= 4;
        model.erase(model.begin() + index);
        ASSERT_EQ(RemoveAt(&list_, index), 1);
        ASSERT_EQ(list_.capacity, capacity) << "count " << list_.count;
        ASSERT_EQ(Items(), model);
        ASSERT_EQ(list_.capacity % 4, 0);
    }
    // The last step is taken at 3 items, from 12 slots to 8.
    EXPECT_EQ(list_.capacity, 8);
}

TEST_F(LockedListTest, IndexedAccessOutOfRangeAnswersZeroAndChangesNothing) {
    Fill({10, 20, 30});
    // Index 3 is a slot that exists in the 4-slot array but holds no item, so a check against the
    // capacity instead of the count would let it through.
    for (int32_t bad : {-1, 3, 4, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(GetAt(&list_, bad), 0) << bad;
        EXPECT_EQ(SetAt(&list_, bad, 77), 0) << bad;
        EXPECT_EQ(RemoveAt(&list_, bad), 0) << bad;
    }
    EXPECT_EQ(Items(), (std::vector<KZWord>{10, 20, 30}));
    EXPECT_EQ(SetAt(&list_, 1, 21), 1);
    EXPECT_EQ(GetAt(&list_, 1), 21);
    EXPECT_EQ(RemoveAt(&list_, 1), 1);
    EXPECT_EQ(Items(), (std::vector<KZWord>{10, 30}));

    // An empty list has no array at all, so index 0 has to be refused before the array is touched.
    LockedList empty;
    CreateList(&empty);
    EXPECT_EQ(GetAt(&empty, 0), 0);
    EXPECT_EQ(RemoveAt(&empty, 0), 0);
    EXPECT_EQ(SetAt(&empty, 0, 1), 0);
    DestroyList(&empty);
}

TEST(CompareUnsignedTest, OrdersWordsAsUnsigned32BitNumbers) {
    // Words hold 32-bit values as type ids are stored: zero-extended where words are wider.
    struct Case { uint32_t item, key; int32_t expected; };
    // The pairs on either side of 0x80000000 matter most: as signed 32-bit numbers 0x80000000
    // would come before 0x7FFFFFFF, and 0xFFFFFFFF before 1.
    const Case cases[] = {
        {1, 1, 0},
        {1, 2, -1},
        {2, 1, 1},
        {0xFFFFFFFF, 1, 1},
        {1, 0xFFFFFFFF, -1},
        {0x80000000, 0x7FFFFFFF, 1},
        {0x7FFFFFFF, 0x80000000, -1},
        {0, 0xFFFFFFFF, -1},
        {0x80000000, 0x80000000, 0},
    };
    for (const Case& c : cases) {
        // Going through uintptr_t leaves the upper half zero where words have 64 bits, so
        // 0xFFFFFFFF arrives as a large number with no sign extension.
        EXPECT_EQ(CompareUnsigned(static_cast<KZWord>(static_cast<uintptr_t>(c.item)),
                                  static_cast<KZWord>(static_cast<uintptr_t>(c.key))),
                  c.expected)
            << c.item << " vs " << c.key;
    }
}

TEST_F(LockedListTest, FindSortedAnswersTheMatchOrTheInsertionIndex) {
    // The index pointer is optional; a caller that only wants to know about a match passes null.
    EXPECT_EQ(FindSorted(&list_, 5, CompareUnsigned, nullptr), 0);
    // -7 can never be a correct answer, so a search that forgets to write the index is noticed.
    int32_t index = -7;
    EXPECT_EQ(FindSorted(&list_, 5, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, 0) << "empty list";

    // Every length up to 17 and every key around every item, against a lower-bound model.
    for (int32_t n = 1; n <= 17; n++) {
        LockedList list;
        CreateList(&list);
        std::vector<KZWord> model;
        for (int32_t i = 0; i < n; i++) {
            model.push_back(10 * (i + 1));
            ASSERT_EQ(InsertAt(&list, i, 10 * (i + 1)), 1);
        }
        // Steps of 5 hit the items and the gaps in turn. For n = 2 the keys 5, 10, 15, 20, 25 are
        // expected at indexes 0, 0, 1, 1, 2.
        for (KZWord key = 5; key <= 10 * n + 5; key += 5) {
            // lower_bound gives the first item not less than the key. The items are distinct, so
            // that is the match itself or else the place where inserting the key keeps the order.
            const auto bound = std::lower_bound(model.begin(), model.end(), key);
            const bool match = bound != model.end() && *bound == key;
            index = -7;
            EXPECT_EQ(FindSorted(&list, key, CompareUnsigned, &index), match ? 1 : 0)
                << "n " << n << " key " << key;
            EXPECT_EQ(index, bound - model.begin()) << "n " << n << " key " << key;
        }
        // This list is not the fixture's, but its array counts towards the same total, so leaving
        // it alive would fail TearDown.
        DestroyList(&list);
    }
}

TEST_F(LockedListTest, FindSortedEdgeCasesFromTheListItems) {
    Fill({10, 20, 30, 40, 50});
    int32_t index = -1;
    EXPECT_EQ(FindSorted(&list_, 1, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, 0) << "smaller than every item";
    EXPECT_EQ(FindSorted(&list_, 99, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, list_.count) << "larger than every item";
    EXPECT_EQ(FindSorted(&list_, 35, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, 3) << "between items 2 and 3";
    // 30 is in the list, yet without a callback the answer is no match. The index still held 3
    // from the search before, so the 0 shows that it is written on this path too.
    EXPECT_EQ(FindSorted(&list_, 30, nullptr, &index), 0);
    EXPECT_EQ(index, 0) << "no callback: nothing compared";
}

// Filled by RecordingCompare in the order of the probes. It keeps its contents between searches,
// so a test clears it before each one.
std::vector<KZWord> gCompared;
// Stores the item before comparing it and passes the real result on, so recording does not change
// the course of the search.
int32_t RecordingCompare(KZWord item, KZWord key) {
    gCompared.push_back(item);
    return CompareUnsigned(item, key);
}

// The order of the probes is fixed here as well as the result. Taking the upper middle, 4 / 2 = 2,
// would compare 30 first and still find the same items.
TEST_F(LockedListTest, FindSortedProbesTheLowerMiddleFirst) {
    Fill({10, 20, 30, 40});
    struct Case { KZWord key; std::vector<KZWord> probes; };
    const Case cases[] = {
        {20, {20}},              // m = (4 - 1) / 2 = 1
        {40, {20, 30, 40}},      // after m: [30, 40] -> m = 2, then [40]
        {10, {20, 10}},          // before m: [10]
        {5, {20, 10}},
        {45, {20, 30, 40}},
    };
    for (const Case& c : cases) {
        gCompared.clear();
        // The answer is ignored on purpose; what counts is which items were compared. For key 5
        // the search ends after 20 and 10, as nothing is left before 10.
        FindSorted(&list_, c.key, RecordingCompare, nullptr);
        EXPECT_EQ(gCompared, c.probes) << "key " << c.key;
    }
}

// Re-enters the item lock of the list being searched, as a comparison callback may.
LockedList* gSearched = nullptr;
// Reads through gSearched, which has to point at the searched list before the search starts. If
// the search held a lock that its own thread could not take again, this nested call would hang
// rather than fail.
int32_t ReadingCompare(KZWord item, KZWord key) {
    EXPECT_EQ(GetAt(gSearched, 0), 10);
    return CompareUnsigned(item, key);
}

TEST_F(LockedListTest, ComparisonCallbacksMayReadTheListTheySearch) {
    Fill({10, 20, 30});
    gSearched = &list_;
    int32_t index = -1;
    // With three items the first probe is index 1, a match at once, so the callback runs a single
    // time. The linear search for 30 below runs it three times.
    EXPECT_EQ(FindSorted(&list_, 20, ReadingCompare, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindLinear(&list_, 30, ReadingCompare, &index), 1);
    EXPECT_EQ(index, 2);
}

// Matches by parity only; answers signs that must not matter to a linear search.
int32_t SameParity(KZWord item, KZWord key) {
    // Two words have the same parity exactly when their difference is even, so this answers 0 for
    // a whole group of items and not just for equal ones.
    if ((item - key) % 2 == 0) return 0;
    return item < key ? -1 : 1;
}

TEST_F(LockedListTest, FindLinearAnswersTheFirstZeroResult) {
    Fill({7, 3, 4, 8, 6});
    int32_t index = -1;
    // 4, 8 and 6 all match 100 in parity, and the earliest of them, at index 2, is the one
    // expected.
    EXPECT_EQ(FindLinear(&list_, 100, SameParity, &index), 1);
    EXPECT_EQ(index, 2) << "first even item, past items that answered both signs";
    EXPECT_EQ(FindLinear(&list_, 8, CompareUnsigned, &index), 1);
    EXPECT_EQ(index, 3);
    // A linear miss answers the count, 5 here, where the sorted search would answer an insertion
    // index.
    EXPECT_EQ(FindLinear(&list_, 5, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, list_.count);
    EXPECT_EQ(FindLinear(&list_, 8, CompareUnsigned, nullptr), 1);
    // Without a callback this search reports the count, unlike FindSorted, which reports 0 in that
    // case.
    EXPECT_EQ(FindLinear(&list_, 8, nullptr, &index), 0);
    EXPECT_EQ(index, list_.count);

    LockedList empty;
    CreateList(&empty);
    EXPECT_EQ(FindLinear(&empty, 1, CompareUnsigned, &index), 0);
    EXPECT_EQ(index, 0);
    DestroyList(&empty);
}

// ---- cursors -----------------------------------------------------------------------------

TEST_F(LockedListTest, CursorsChainMostRecentFirstAndDetachCleanly) {
    // These cursors live on the stack while list_ lives until TearDown, so they must be out of the
    // chain before the test ends, or DestroyList would reach into dead memory.
    ListCursor a, b, c;
    CreateCursor(&a, &list_);
    CreateCursor(&b, &list_);
    CreateCursor(&c, &list_);
    EXPECT_EQ(a.position, LIST_POS_START);
    EXPECT_EQ(a.list, &list_);
    EXPECT_EQ(list_.cursors, &c);
    EXPECT_EQ(c.next, &b);
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(a.next, nullptr);

    DetachCursor(&list_, &b);  // from the middle of the chain
    EXPECT_EQ(b.list, nullptr);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(c.next, &a);

    // b's links are already null, so a detach that trusted them instead of searching the chain
    // could damage the remaining c and a.
    DetachCursor(&list_, &b);  // not in the chain: ignored
    DetachCursor(&list_, nullptr);
    AttachCursor(&list_, nullptr);
    EXPECT_EQ(list_.cursors, &c);
    EXPECT_EQ(c.next, &a);

    // Linking a in front a second time would make a point to c while c still points to a, and a
    // walk along the chain would never end.
    AttachCursor(&list_, &a);  // already in the chain: no second link, no loop
    EXPECT_EQ(list_.cursors, &c);
    EXPECT_EQ(c.next, &a);
    EXPECT_EQ(a.next, nullptr);

    DiscardCursor(&c);
    DiscardCursor(&a);
    EXPECT_EQ(list_.cursors, nullptr);
    DiscardCursor(&a);  // discarding twice is harmless
    DiscardCursor(&b);
}

TEST_F(LockedListTest, ACursorOnNoListStaysDetachedAndReportsTheEnd) {
    ListCursor cursor;
    CreateCursor(&cursor, nullptr);
    EXPECT_EQ(cursor.list, nullptr);
    EXPECT_EQ(cursor.position, LIST_POS_START);
    // 5 is a marker: both steps must leave the caller's item untouched when there is nothing to
    // return.
    KZWord item = 5;
    EXPECT_EQ(StepForward(&cursor, &item), 0);
    EXPECT_EQ(StepBackward(&cursor, &item), 0);
    EXPECT_EQ(item, 5);
    DiscardCursor(&cursor);
}

TEST_F(LockedListTest, StepsWithoutAnOutPointerAnswerZeroAndDoNotMove) {
    Fill({10, 20});
    // Moving without an out pointer would lose an item: the next real step would begin at 20 and
    // 10 would never be seen.
    ScopedCursor cursor(&list_);
    EXPECT_EQ(StepForward(cursor.get(), nullptr), 0);
    EXPECT_EQ(cursor.get()->position, LIST_POS_START);
    cursor.FromEnd();
    EXPECT_EQ(StepBackward(cursor.get(), nullptr), 0);
    EXPECT_EQ(cursor.get()->position, LIST_POS_END);
}

TEST_F(LockedListTest, ForwardWalkOnAnEmptyListEndsAtOnceAtPositionZero) {
    ScopedCursor cursor(&list_);
    KZWord item = 0;
    EXPECT_FALSE(cursor.Next(&item));
    // A forward step moves the position before it looks for an item, so it stands at 0 although
    // there is no item 0.
    EXPECT_EQ(cursor.get()->position, 0);
}

TEST_F(LockedListTest, BackwardWalkFromTheEndReturnsItemsInReverse) {
    Fill({10, 20, 30});
    ScopedCursor cursor(&list_);
    cursor.FromEnd();
    std::vector<KZWord> seen;
    KZWord item = 0;
    while (cursor.Previous(&item)) seen.push_back(item);
    EXPECT_EQ(seen, (std::vector<KZWord>{30, 20, 10}));
    EXPECT_FALSE(cursor.Previous(&item));
    // A backward step leaves the position on the item that comes next: 1 after 30, 0 after 20, -1
    // after 10. The failed steps that follow do not move it further.
    EXPECT_EQ(cursor.get()->position, -1);
}

TEST_F(LockedListTest, EndPositionAbsorbsInsertionsBeforeTheFirstBackwardStep) {
    Fill({10, 20});
    ScopedCursor cursor(&list_);
    cursor.FromEnd();
    // Index 0 lies before the end mark like before any other position there, so the five
    // insertions push it up by one each.
    for (KZWord i = 0; i < 5; i++) ASSERT_EQ(InsertAt(&list_, 0, i), 1);
    EXPECT_EQ(cursor.get()->position, LIST_POS_END + 5);
    KZWord item = 0;
    ASSERT_TRUE(cursor.Previous(&item));
    EXPECT_EQ(item, 20) << "the first step clamps to the last item";
    // The list is now 4, 3, 2, 1, 0, 10, 20. Returning 20 from index 6 leaves the position on
    // index 5, the next to visit.
    EXPECT_EQ(cursor.get()->position, list_.count - 2);
}

TEST_F(LockedListTest, ForwardStepsPastTheEndKeepCounting) {
    Fill({10});
    ScopedCursor cursor(&list_);
    KZWord item = 0;
    ASSERT_TRUE(cursor.Next(&item));
    EXPECT_FALSE(cursor.Next(&item));
    // The position moves on even when a step finds nothing: 0 on the item, then 1, then 2.
    // Backward steps differ, as they stop at -1.
    EXPECT_EQ(cursor.get()->position, 1);
    EXPECT_FALSE(cursor.Next(&item));
    EXPECT_EQ(cursor.get()->position, 2);
    EXPECT_EQ(item, 10) << "the out item is left alone at the end";
}

TEST_F(LockedListTest, ForwardWalkThatRemovesEveryItemVisitsEachOnce) {
    FillCount(9, 100);
    ScopedCursor cursor(&list_);
    std::vector<KZWord> seen;
    KZWord item = 0;
    while (cursor.Next(&item)) {
        seen.push_back(item);
        // After a forward step the position is the index of the item just returned. Removing that
        // item pulls the position back by one, so the next step lands on the item that slid into
        // its place.
        ASSERT_EQ(RemoveAt(&list_, cursor.get()->position), 1);
    }
    EXPECT_EQ(seen, (std::vector<KZWord>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    EXPECT_EQ(list_.count, 0);
}

TEST_F(LockedListTest, ForwardWalkSurvivesChangesMadeByItsOwnLoop) {
    Fill({1, 2, 3, 4, 5});
    ScopedCursor cursor(&list_);
    std::vector<KZWord> seen;
    KZWord item = 0;
    // At item 2 the position is 1. The removal takes it to 0 and inserting 50 brings it back to 1,
    // while 60 goes in at index 2, beyond it. The list is then 50, 2, 60, 3, 4, 5.
    while (cursor.Next(&item)) {
        seen.push_back(item);
        if (item == 2) {
            ASSERT_EQ(RemoveAt(&list_, 0), 1);         // an earlier item: 2 moves down with it
            ASSERT_EQ(InsertAt(&list_, 0, 50), 1);     // before the position: not visited
            ASSERT_EQ(InsertAt(&list_, 2, 60), 1);     // right after 2: visited next
        }
        if (item == 4) {
            ASSERT_EQ(RemoveAt(&list_, list_.count - 1), 1);  // 5, not yet visited
        }
    }
    EXPECT_EQ(seen, (std::vector<KZWord>{1, 2, 60, 3, 4}));
    EXPECT_EQ(Items(), (std::vector<KZWord>{50, 2, 60, 3, 4}));
}

TEST_F(LockedListTest, BackwardWalkSurvivesChangesMadeByItsOwnLoop) {
    Fill({1, 2, 3, 4, 5});
    ScopedCursor cursor(&list_);
    cursor.FromEnd();
    std::vector<KZWord> seen;
    KZWord item = 0;
    // After 4 is returned the position is 2, on item 3. Removing 3 lowers it to 1, on item 2. Once
    // 2 is returned it is 0, and inserting 70 in front raises it to 1, so 1 and then 70 are still
    // to come.
    while (cursor.Previous(&item)) {
        seen.push_back(item);
        if (item == 5) {
            ASSERT_EQ(RemoveAt(&list_, 4), 1);  // the one just returned
        }
        if (item == 4) {
            ASSERT_EQ(RemoveAt(&list_, 2), 1);  // the next one, 3: skipped to 2
        }
        if (item == 2) {
            ASSERT_EQ(InsertAt(&list_, 0, 70), 1);  // before the position: visited later
            ASSERT_EQ(InsertAt(&list_, 3, 80), 1);  // after it: not visited
        }
    }
    EXPECT_EQ(seen, (std::vector<KZWord>{5, 4, 2, 1, 70}));
    EXPECT_EQ(Items(), (std::vector<KZWord>{70, 1, 2, 80, 4}));
}

TEST_F(LockedListTest, InsertionsAndRemovalsMoveEveryAttachedCursor) {
    Fill({10, 20, 30, 40});
    ListCursor low, high, fresh;
    CreateCursor(&low, &list_);
    CreateCursor(&high, &list_);
    CreateCursor(&fresh, &list_);
    // Set by hand to stand in the middle of a walk, with one cursor on each side of the removal at
    // index 3 below.
    low.position = 1;
    high.position = 3;
    ASSERT_EQ(InsertAt(&list_, 1, 15), 1);  // at low's position: both move up
    EXPECT_EQ(low.position, 2);
    EXPECT_EQ(high.position, 4);
    EXPECT_EQ(fresh.position, LIST_POS_START) << "a cursor before the first item stays";
    ASSERT_EQ(RemoveAt(&list_, 3), 1);  // between them: only high moves down
    EXPECT_EQ(low.position, 2);
    EXPECT_EQ(high.position, 3);
    ASSERT_EQ(RemoveAt(&list_, 0), 1);
    EXPECT_EQ(fresh.position, LIST_POS_START);
    EXPECT_EQ(low.position, 1);
    // Discarded before their storage goes out of scope, since the fixture's list would otherwise
    // keep pointers to them.
    DiscardCursor(&low);
    DiscardCursor(&high);
    DiscardCursor(&fresh);
}

// Uses its own list instead of the fixture's, because the checks after DestroyList are the point
// here.
TEST(LockedListLifetime, DestroyDetachesEveryCursorAndFreesTheArray) {
    const int32_t live = PlatLiveAllocations();
    LockedList list;
    CreateList(&list);
    for (KZWord i = 0; i < 6; i++) ASSERT_EQ(InsertAt(&list, 0, i), 1);
    // Six items have outgrown the first 4 slots, yet one allocation is live: the larger array
    // replaced the smaller one.
    EXPECT_EQ(PlatLiveAllocations(), live + 1);
    ListCursor forward, backward;
    CreateCursor(&forward, &list);
    CreateCursor(&backward, &list);
    backward.position = LIST_POS_END;
    KZWord item = 0;
    // Puts this cursor on an item while the other stays at the end mark, so destruction meets a
    // started walk and an unstarted one.
    ASSERT_EQ(StepForward(&forward, &item), 1);

    DestroyList(&list);
    EXPECT_EQ(PlatLiveAllocations(), live);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.cursors, nullptr);
    for (ListCursor* c : {&forward, &backward}) {
        EXPECT_EQ(c->list, nullptr);
        EXPECT_EQ(c->next, nullptr);
        EXPECT_EQ(StepForward(c, &item), 0);
        EXPECT_EQ(StepBackward(c, &item), 0);
        DiscardCursor(c);  // a cursor detached by destruction is discarded as usual
    }
}

// ---- exhausted memory --------------------------------------------------------------------

TEST_F(LockedListTest, FailedFirstInsertionLeavesNoArray) {
    // Arms a single failure: the next allocation fails and the one after it works, which the
    // second insertion below depends on.
    PlatFailAllocations(1, 0);
    EXPECT_EQ(InsertAt(&list_, 0, 10), 0);
    EXPECT_EQ(list_.items, nullptr);
    EXPECT_EQ(list_.count, 0);
    EXPECT_EQ(list_.capacity, 0);
    EXPECT_EQ(InsertAt(&list_, 0, 10), 1) << "the failure was the one injected";
}

TEST_F(LockedListTest, FailedGrowthLeavesListAndCursorsUnchanged) {
    // 8 items fill both the 8 reported and the 8 reserved slots, so the next insertion has to
    // allocate.
    FillCount(8);
    ListCursor cursor;
    CreateCursor(&cursor, &list_);
    cursor.position = 2;
    const KZWord* items = list_.items;
    PlatFailAllocations(1, 1);  // every allocation from now on fails
    // One attempt before the cursor and one at the end. Moving items or cursors before the
    // allocation has succeeded would show up in the front case.
    EXPECT_EQ(InsertAt(&list_, 0, 99), 0);
    EXPECT_EQ(InsertAt(&list_, list_.count, 99), 0);
    EXPECT_EQ(list_.items, items);
    EXPECT_EQ(list_.capacity, 8);
    EXPECT_EQ(Items(), (std::vector<KZWord>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(cursor.position, 2);

    // Room left: neither insertion nor a removal that keeps the size allocates.
    ASSERT_EQ(RemoveAt(&list_, 7), 1);
    // Seven items leave one free slot, so this works although allocations still fail, and the
    // cursor moves up from 2 to 3 as for any insertion before it.
    EXPECT_EQ(InsertAt(&list_, 0, 0), 1);
    EXPECT_EQ(Items(), (std::vector<KZWord>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(cursor.position, 3);
    DiscardCursor(&cursor);
}

TEST_F(LockedListTest, ArrayIsReservedGeometricallyBeneathTheReportedCapacity) {
    // The reported capacity moves in steps of 4; the array beneath it doubles, and only an
    // insertion that passes the reserved slots allocates: with every allocation failing, the
    // others still succeed and the one that must grow fails with nothing changed.
    int32_t reserved = 0;
    for (int32_t n = 1; n <= 300; n++) {
        // True for n = 1, 5, 9, 17, 33, 65, 129 and 257, as the reserved slots go 4, 8, 16 and on
        // to 512.
        const bool grows = n > reserved;
        if (!grows) PlatFailAllocations(1, 1);
        ASSERT_EQ(InsertAt(&list_, list_.count, n), 1) << n;
        PlatFailAllocations(0, 0);
        if (grows) reserved = reserved == 0 ? 4 : reserved * 2;
        // The two sizes drift apart from the ninth item on: 12 slots reported, 16 reserved.
        ASSERT_EQ(list_.capacity, SlotsFor(n)) << n;
        ASSERT_EQ(list_.reserved, reserved) << n;
    }
    ASSERT_EQ(list_.count, 256 + 44);
    // Fills the last reserved slots with values that start at 1 again, so that count, capacity and
    // reserved are all 512 and the next insertion must grow.
    FillCount(512 - 300);
    ListCursor cursor;
    CreateCursor(&cursor, &list_);
    cursor.position = 5;
    const KZWord* items = list_.items;
    PlatFailAllocations(1, 1);
    EXPECT_EQ(InsertAt(&list_, 0, 99), 0) << "the 513th item needs a larger array";
    PlatFailAllocations(0, 0);
    EXPECT_EQ(list_.items, items);
    EXPECT_EQ(list_.count, 512);
    EXPECT_EQ(list_.capacity, 512);
    EXPECT_EQ(list_.reserved, 512);
    EXPECT_EQ(cursor.position, 5);
    EXPECT_EQ(list_.items[0], 1);
    DiscardCursor(&cursor);
}

TEST_F(LockedListTest, FailedShrinkStillRemovesAndKeepsTheLargerArray) {
    // 40 items in 64 reserved slots. The array is halved once the reported capacity is down to
    // a quarter of it; with no memory, the removal goes on and the array stays.
    FillCount(40);
    ASSERT_EQ(list_.reserved, 64);
    ListCursor cursor;
    CreateCursor(&cursor, &list_);
    // On the last item, 40, so each removal at the front has to bring it down by one: 39 removals
    // take it to 0.
    cursor.position = 39;
    int32_t capacity = list_.capacity;
    PlatFailAllocations(1, 1);
    // The reported capacity reaches 16, a quarter of 64, at the removal that starts from 11 items.
    // That is where halving is first due and fails for lack of memory.
    while (list_.count > 1) {
        if (list_.count < capacity - 8) capacity -= 4;
        ASSERT_EQ(RemoveAt(&list_, 0), 1) << "a removal does not fail for lack of memory";
        ASSERT_EQ(list_.capacity, capacity) << "the reported capacity follows its rule";
    }
    EXPECT_EQ(list_.reserved, 64);
    EXPECT_EQ(Items(), (std::vector<KZWord>{40}));
    EXPECT_EQ(cursor.position, 0);
    PlatFailAllocations(0, 0);

    // With memory, the array is halved as the reported capacity falls.
    Fill({41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56});
    // 17 items need 20 reported slots. They fit in the 64 reserved ones, so filling the list again
    // allocated nothing.
    ASSERT_EQ(list_.capacity, 20);
    while (list_.count > 3) ASSERT_EQ(RemoveAt(&list_, 0), 1);
    EXPECT_EQ(list_.capacity, 12);
    // The next halving would need a reported capacity of 8, a quarter of 32, and the walk down
    // ends at 12.
    EXPECT_EQ(list_.reserved, 32) << "halved once 16 was a quarter";
    DiscardCursor(&cursor);
}

TEST_F(LockedListTest, ArrayIsOneAllocationResizedInSteps) {
    FillCount(100);
    EXPECT_EQ(PlatLiveAllocations(), live_ + 1);
    while (list_.count > 0) ASSERT_EQ(RemoveAt(&list_, list_.count / 2), 1);
    // Growth and shrinking have each replaced the array, and an emptied list keeps its last one,
    // so the count is still one above the start.
    EXPECT_EQ(PlatLiveAllocations(), live_ + 1);
    EXPECT_EQ(list_.capacity, 8);
}

}  // namespace
