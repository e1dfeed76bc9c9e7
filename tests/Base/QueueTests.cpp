/*
 * Pins down the order, cancellation and shutdown rules of the task queues and of the timers and
 * guards used with them. The manual queue's clock moves only when a test advances it, so those
 * results are exact. The threaded tests force the overlap they need with latches, and their tasks
 * capture locals by reference, so the order of declarations matters.
 */
#include "Base/ConcurrentQueue.h"
#include "Base/Lifetime.h"
#include "Base/ManualQueue.h"
#include "Base/SerialQueue.h"
#include "Base/WorkerPool.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>

namespace lumivar {
namespace {

TEST(ManualQueue, RunsWorkInTheOrderOfTimeThenArrival) {
    ManualQueue queue;
    const Instant start = queue.now();
    std::string order;
    queue.postAfter(90s, [&] {
        order += 'd';
        // One advance may pass many due times, yet the task sees the clock at its own: 90s, not
        // 89s plus an hour.
        EXPECT_EQ(queue.now() - start, 90s);
    });
    queue.post([&] {
        order += 'a';
        queue.post([&] { order += 'c'; });
    });
    queue.post([&] { order += 'b'; });

    queue.advance(89s);
    EXPECT_EQ(order, "abc");
    queue.advance(1h);
    EXPECT_EQ(order, "abcd");
}

TEST(Timer, DroppingOrReplacingItCancelsTheTaskAndReleasesItsCaptures) {
    ManualQueue queue;
    const auto runs = std::make_shared<int>(0);
    Timer timer = queue.after(1s, [runs] { *runs += 100; });
    timer = queue.after(2s, [runs] { ++*runs; });
    (void)queue.after(1s, [runs] { *runs += 100; });
    // One reference is the local and one the surviving task's capture; the two cancelled tasks let
    // go of theirs before their time came.
    EXPECT_EQ(runs.use_count(), 2);
    EXPECT_TRUE(timer.pending());

    queue.advance(5s);
    EXPECT_EQ(*runs, 1);
    EXPECT_FALSE(timer.pending());
    EXPECT_EQ(runs.use_count(), 1);
}

TEST(Timer, RepeatsUntilItsOwnTaskDropsIt) {
    ManualQueue queue;
    int beats = 0;
    Timer timer;
    timer = queue.every(1s, [&] {
        // The handle is replaced while its own task is running, so the task must stay alive until
        // it returns.
        if (++beats == 3) timer = {};
    });
    queue.advance(10s);
    EXPECT_EQ(beats, 3);
}

TEST(Lifetime, SilencesWorkWhoseOwnerIsGoneOrRenewed) {
    ManualQueue queue;
    std::string ran;
    Lifetime kept;
    queue.post(Lifetime().guard([&] { ran += "gone"; }));
    queue.post(kept.guard([&] { ran += "stale"; }));
    kept.renew();
    queue.post(kept.guard([&] { ran += "fresh"; }));
    queue.drain();
    EXPECT_EQ(ran, "fresh");
}

TEST(SerialQueue, FinishesPostedWorkInOrderAndDropsTimersWhenDestroyed) {
    std::vector<int> seen;
    {
        SerialQueue queue("test");
        queue.postAfter(1h, [&] { seen.push_back(-1); });
        for (int number = 0; number < 1000; ++number)
            queue.post([&, number] { seen.push_back(number); });
        // A nested sync from the queue's own task has to run at once; waiting for its turn would
        // deadlock.
        queue.sync([&] { queue.sync([&] { EXPECT_TRUE(queue.isCurrent()); }); });
        EXPECT_FALSE(queue.isCurrent());
        queue.post([&] { seen.push_back(1000); });
    }
    // Numbers 0 to 1000 make 1001; the one-hour timer would have added a -1. Reading without a
    // lock relies on the destructor having finished the work.
    EXPECT_EQ(seen.size(), 1001u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(SerialQueue, CanBeDestroyedByItsOwnTask) {
    std::atomic<bool> done = false;
    std::latch released(1);
    auto queue = std::make_shared<SerialQueue>("test");
    // The capture is the last owner once the local is reset, and the latch holds the task until
    // then, so the queue is destroyed from its own task.
    queue->post([&, last = queue] { released.wait(); });
    queue->post([&] { done = true; });
    queue.reset();
    released.count_down();
    EXPECT_TRUE(test::eventually([&] { return done.load(); }));
}

TEST(ConcurrentQueue, BlockedTasksHoldUpNeitherTasksNorTimers) {
    std::atomic<int> blocked = 0;
    std::latch released(1);
    const auto block = [&] {
        ++blocked;
        released.wait();
    };
    ConcurrentQueue queue("test");
    queue.postAfter(5ms, block);
    for (int task = 0; task < 4; ++task)
        queue.post(block);
    EXPECT_TRUE(test::eventually([&] { return blocked == 5; })) << blocked << " of 5 ran";
    released.count_down();
}

TEST(WorkerPool, CoversEveryIndexOnceForSeveralCallersAtOnce) {
    WorkerPool pool(4);
    const auto caller = [&] {
        for (std::size_t count = 0; count < 300; ++count) {
            std::vector<int> visits(count);
            // The plain increments need each index to go to one thread only, and forEach to return
            // after the last of them.
            pool.forEach(count, [&](std::size_t index) { ++visits[index]; });
            ASSERT_EQ(visits, std::vector(count, 1));
        }
    };
    const std::jthread first(caller);
    const std::jthread second(caller);
}

} // namespace
} // namespace lumivar
