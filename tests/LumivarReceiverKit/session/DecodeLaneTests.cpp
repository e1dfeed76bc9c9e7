#include "LumivarReceiverKit/session/display/DecodeLane.h"

#include "Base/ManualQueue.h"
#include "Base/SerialQueue.h"
#include "support/Eventually.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

namespace lumivar::receiver {
namespace {

using testing::ElementsAre;

/// What ran, in order, from any thread.
class Journal {
public:
    void note(std::string line) {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// Whether a thread of this process is asleep, as one is that waits for a lock.
bool asleep(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The state follows the name, which is in parentheses and may hold anything.
    const std::size_t name = stat.rfind(')');
    return name != std::string::npos && stat.compare(name, 3, ") S") == 0;
}

TEST(DecodeLane, RunsWorkHereOnlyWhenNothingIsAheadOfIt) {
    const auto queue = std::make_shared<SerialQueue>("lane");
    const DecodeLane lane(queue);
    Journal journal;
    const auto caller = std::this_thread::get_id();

    EXPECT_TRUE(lane.runHereOrPost([&] { journal.note(std::this_thread::get_id() == caller ? "here" : "elsewhere"); }));

    std::promise<void> release;
    lane.post([&journal, held = release.get_future()] {
        held.wait();
        journal.note("held");
    });
    EXPECT_FALSE(lane.runHereOrPost([&] { journal.note("behind it"); }));
    release.set_value();
    queue->sync([] {});
    EXPECT_THAT(journal.lines(), ElementsAre("here", "held", "behind it"));

    // Once the queue has caught up, it is idle again.
    EXPECT_TRUE(lane.runHereOrPost([] {}));
}

/// A thread that drains the queue stands in for the queue's own and takes what is posted while work runs here at once:
/// it either runs it beside that work or sleeps until its turn, having nothing else to sleep on. The work here goes on
/// only once it has done one or the other, so that the order tells which.
TEST(DecodeLane, WhatIsPostedWhileWorkRunsHereWaitsForIt) {
    const auto queue = std::make_shared<ManualQueue>();
    const DecodeLane lane(queue);
    Journal journal;
    std::jthread queueThread;
    std::atomic<pid_t> taker = 0;
    std::atomic<bool> drained = false;

    EXPECT_TRUE(lane.runHereOrPost([&] {
        lane.post([&] { journal.note("posted meanwhile"); });
        queueThread = std::jthread([&] {
            taker = gettid();
            queue->drain();
            drained = true;
        });
        EXPECT_TRUE(test::eventually([&] { return (taker && asleep(taker)) || drained; }));
        journal.note("here");
    }));
    queueThread.join();
    EXPECT_THAT(journal.lines(), ElementsAre("here", "posted meanwhile"));
}

} // namespace
} // namespace lumivar::receiver
