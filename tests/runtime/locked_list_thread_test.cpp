// One LockedList used from several threads at once: writers insert and remove, walkers
// attach cursors and step through it both ways, a reader searches it. Built
// under ThreadSanitizer as well, where any unguarded access is reported.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "runtime/locked_list.h"

namespace {

constexpr int kWriters = 3;
constexpr int kWalkers = 2;
constexpr int kRounds = 3000;

// Items carry their writer in the high bits and a serial number below; 0 never occurs.
KZWord ItemOf(int writer, int serial) {
    return static_cast<KZWord>((static_cast<uintptr_t>(writer + 1) << 20) |
                               static_cast<uintptr_t>(serial));
}
bool WellFormed(KZWord item) {
    const uintptr_t writer = static_cast<uintptr_t>(item) >> 20;
    return writer >= 1 && writer <= kWriters && (static_cast<uintptr_t>(item) & 0xFFFFF) < kRounds;
}

TEST(LockedListThreads, InsertRemoveAndWalkConcurrently) {
    LockedList list;
    CreateList(&list);
    std::atomic<int> inserted{0}, removed{0}, malformed{0}, walked{0};
    std::atomic<bool> writing{true};
    // Every thread waits at the gate until all have started, so that the walks overlap the
    // writes even where threads start slowly.
    constexpr int kThreads = kWriters + kWalkers + 1;
    std::atomic<int> started{0};
    auto gate = [&started] {
        started++;
        while (started.load() < kThreads) std::this_thread::yield();
    };

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; w++) {
        threads.emplace_back([&, w] {
            gate();
            for (int i = 0; i < kRounds; i++) {
                // Front, middle (as far as this thread can tell) and an index that may have
                // gone stale: the list checks it under its lock.
                const int32_t index = i % 3 == 0 ? 0 : (i % 3 == 1 ? i / 4 : 1);
                if (InsertAt(&list, index, ItemOf(w, i))) inserted++;
                if (i % 2 == 1 && RemoveAt(&list, i % 5)) removed++;
            }
        });
    }
    for (int k = 0; k < kWalkers; k++) {
        threads.emplace_back([&, k] {
            gate();
            for (int walks = 0; writing.load() || walks < 20; walks++) {
                ScopedCursor cursor(&list);
                if (k % 2) cursor.FromEnd();
                KZWord item = 0;
                int steps = 0;
                while (steps < 200 && (k % 2 ? cursor.Previous(&item) : cursor.Next(&item))) {
                    if (!WellFormed(item)) malformed++;
                    steps++;
                }
                walked += steps;
            }
        });
    }
    threads.emplace_back([&] {
        gate();
        while (writing.load()) {
            int32_t index = -1;
            const KZWord key = ItemOf(0, 7);
            if (FindLinear(&list, key, CompareUnsigned, &index)) {
                // The item may have moved since: whatever is there now is some writer's item.
                const KZWord now = GetAt(&list, index);
                if (now != 0 && !WellFormed(now)) malformed++;
            }
            FindSorted(&list, key, CompareUnsigned, &index);
        }
    });

    for (int w = 0; w < kWriters; w++) threads[w].join();
    writing.store(false);
    for (size_t t = kWriters; t < threads.size(); t++) threads[t].join();

    EXPECT_EQ(malformed.load(), 0);
    EXPECT_GT(walked.load(), 0);
    EXPECT_EQ(list.count, inserted.load() - removed.load());
    EXPECT_EQ(list.capacity % 4, 0);
    EXPECT_GE(list.capacity, list.count);
    EXPECT_LE(list.capacity - list.count, 9) << "shrinks keep the free slots bounded";
    std::set<KZWord> distinct;
    for (int32_t i = 0; i < list.count; i++) {
        EXPECT_TRUE(WellFormed(list.items[i]));
        distinct.insert(list.items[i]);
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(list.count)) << "no item stored twice";
    EXPECT_EQ(list.cursors, nullptr) << "every walker detached";
    DestroyList(&list);
}

// Cursors attached and detached from many threads while items move under them: the chain
// stays intact and every cursor's position is adjusted under the item lock.
TEST(LockedListThreads, CursorsComeAndGoWhileItemsMove) {
    LockedList list;
    CreateList(&list);
    for (KZWord i = 1; i <= 64; i++) ASSERT_EQ(InsertAt(&list, 0, i), 1);
    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; i++) {
                ListCursor cursor;
                CreateCursor(&cursor, &list);
                KZWord item = 0;
                StepForward(&cursor, &item);
                StepForward(&cursor, &item);
                DiscardCursor(&cursor);
            }
        });
    }
    threads.emplace_back([&] {
        KZWord serial = 1000;
        while (running.load()) {
            InsertAt(&list, 1, serial++);
            RemoveAt(&list, 2);
        }
    });
    for (int t = 0; t < 4; t++) threads[t].join();
    running.store(false);
    threads.back().join();
    EXPECT_EQ(list.cursors, nullptr);
    EXPECT_EQ(list.count, 64);
    DestroyList(&list);
}

}  // namespace
