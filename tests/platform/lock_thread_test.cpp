// The platform's critical sections across threads: re-entrant for the owner, exclusive for
// everyone else until the owner's last leave. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace {

TEST(PlatformLock, OwnerReentersAndOthersWaitForTheLastLeave) {
    PlatLock lock;
    PlatLockInit(&lock);
    PlatLockEnter(&lock);
    PlatLockEnter(&lock);  // re-entrant for the owner
    std::atomic<int> leaves{0};
    std::atomic<int> leavesSeenByOther{-1};
    std::thread other([&] {
        PlatLockEnter(&lock);
        leavesSeenByOther = leaves.load();
        PlatLockLeave(&lock);
    });
    // The sleeps give a broken lock the chance to let the other thread in early; a working
    // one passes whatever the timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    leaves = 1;
    PlatLockLeave(&lock);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(leavesSeenByOther.load(), -1) << "still held once";
    leaves = 2;
    PlatLockLeave(&lock);
    other.join();
    EXPECT_EQ(leavesSeenByOther.load(), 2);
    PlatLockDelete(&lock);
}

TEST(PlatformLock, NestedSectionsGuardPlainData) {
    PlatLock lock;
    PlatLockInit(&lock);
    int counter = 0;  // guarded by lock only: a race here is what ThreadSanitizer reports
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            PlatLockEnter(&lock);
            PlatLockEnter(&lock);
            ++counter;
            PlatLockLeave(&lock);
            PlatLockLeave(&lock);
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 6000);
    PlatLockDelete(&lock);
}

}  // namespace
