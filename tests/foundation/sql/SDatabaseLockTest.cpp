#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "foundation/sql/SDatabaseLock.h"

namespace {


TEST(SDatabaseLock, AccessFollowsTheOwner)
{
    SDatabaseLock lock;
    EXPECT_TRUE(lock.HasAccess(SDatabaseLock::eLockOwnerLibrary));
    EXPECT_TRUE(lock.HasAccess(SDatabaseLock::eLockOwnerUpdater));
    EXPECT_TRUE(lock.ThreadHasAccess());

    lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
    EXPECT_EQ(lock.GetOwner(), SDatabaseLock::eLockOwnerUpdater);
    EXPECT_TRUE(lock.HasAccess(SDatabaseLock::eLockOwnerUpdater));
    EXPECT_FALSE(lock.HasAccess(SDatabaseLock::eLockOwnerLibrary));
    EXPECT_TRUE(lock.ThreadHasAccess());

    bool otherThreadAccess = true;
    std::thread([&] { otherThreadAccess = lock.ThreadHasAccess(); }).join();
    EXPECT_FALSE(otherThreadAccess);

    // Releasing under another owner's name leaves the lock with its holder.
    lock.ReleaseLock(SDatabaseLock::eLockOwnerLibrary);
    EXPECT_EQ(lock.GetOwner(), SDatabaseLock::eLockOwnerUpdater);
    EXPECT_TRUE(lock.ThreadHasAccess());
    std::thread([&] { otherThreadAccess = lock.ThreadHasAccess(); }).join();
    EXPECT_FALSE(otherThreadAccess);
    lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
    EXPECT_EQ(lock.GetOwner(), SDatabaseLock::eLockOwnerNone);
    std::thread([&] { otherThreadAccess = lock.ThreadHasAccess(); }).join();
    EXPECT_TRUE(otherThreadAccess);
}

TEST(SDatabaseLock, ReentrantAcquireByTheHolderReturnsAtOnce)
{
    SDatabaseLock lock;
    int prepared = 0;
    lock.SetPrepareHandler([&] { ++prepared; });

    lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
    EXPECT_EQ(prepared, 1);

    // Taken again on another thread: it returns, and the owning thread stays this one.
    std::async(std::launch::async, [&] { lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, true); }).get();
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(lock.ThreadHasAccess());
    lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
}

TEST(SDatabaseLock, SecondAcquirerWaitsForTheRelease)
{
    SDatabaseLock lock;
    std::atomic<int> prepared{0};
    lock.SetPrepareHandler([&] { ++prepared; });

    lock.AcquireLock(SDatabaseLock::eLockOwnerLibrary, false);
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, true); // not the holder: waits
        acquired = true;
    });

    // The waiter prepares first, then blocks: however late it runs, it cannot have the lock
    // while the library holds it.
    while (prepared < 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // time for a waiter that does not wait to show it
    EXPECT_EQ(prepared, 2);
    EXPECT_FALSE(acquired);
    EXPECT_EQ(lock.GetOwner(), SDatabaseLock::eLockOwnerLibrary);

    lock.ReleaseLock(SDatabaseLock::eLockOwnerLibrary);
    waiter.join();
    EXPECT_TRUE(acquired);
    EXPECT_EQ(lock.GetOwner(), SDatabaseLock::eLockOwnerUpdater);
    EXPECT_FALSE(lock.ThreadHasAccess());
    lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
}

TEST(SDatabaseLock, PreparationMayReadTheLock)
{
    // The scan thread asks the lock whether it may go on while it is being stopped.
    SDatabaseLock lock;
    bool seen = false;
    lock.SetPrepareHandler([&] {
        std::thread([&] { seen = lock.HasAccess(SDatabaseLock::eLockOwnerLibrary); }).join();
    });
    lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
    EXPECT_TRUE(seen);
    lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
}

TEST(SDatabaseLock, NothingStartedUnderTheLockRunsWhileAnotherOwnerHoldsIt)
{
    // The scan's start races the updater's acquire: the check and the start are one step, and
    // the acquirer's preparation stops whatever started before it.
    SDatabaseLock lock;
    std::atomic<bool> running{false};
    std::atomic<bool> done{false};
    std::atomic<int> violations{0};
    std::atomic<int> started{0};
    lock.SetPrepareHandler([&] { running = false; });
    std::thread starter([&] {
        while (!done)
            if (lock.StartIfAccess(SDatabaseLock::eLockOwnerLibrary, [&] { running = true; }))
                ++started;
    });
    for (int round = 0; round < 2000; ++round)
    {
        lock.AcquireLock(SDatabaseLock::eLockOwnerUpdater, false);
        if (running)
            ++violations;
        EXPECT_FALSE(lock.StartIfAccess(SDatabaseLock::eLockOwnerLibrary, [&] { running = true; }));
        lock.ReleaseLock(SDatabaseLock::eLockOwnerUpdater);
    }
    done = true;
    starter.join();
    EXPECT_EQ(0, violations.load());
    EXPECT_TRUE(lock.StartIfAccess(SDatabaseLock::eLockOwnerLibrary, [&] { running = true; }));
    EXPECT_TRUE(running);
}

} // namespace
