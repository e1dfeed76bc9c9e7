#include "LumivarReceiverKit/session/display/DecodeLane.h"

#include "Base/SerialQueue.h"

#include <gmock/gmock.h>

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

TEST(DecodeLane, RunsWorkHereOnlyWhenNothingIsAheadOfItAndWhatComesMeanwhileWaitsForIt) {
    const auto queue = std::make_shared<SerialQueue>("lane");
    const DecodeLane lane(queue);
    Journal journal;
    const auto caller = std::this_thread::get_id();

    EXPECT_TRUE(lane.runHereOrPost([&] { journal.note(std::this_thread::get_id() == caller ? "here" : "elsewhere"); }));
    // The queue's thread would take this at once, beside the work that runs here, if it did not wait for it.
    EXPECT_TRUE(lane.runHereOrPost([&] {
        lane.post([&] { journal.note("posted meanwhile"); });
        std::this_thread::sleep_for(50ms);
        journal.note("here, slowly");
    }));

    std::promise<void> release;
    lane.post([&journal, held = release.get_future()] {
        held.wait();
        journal.note("held");
    });
    EXPECT_FALSE(lane.runHereOrPost([&] { journal.note("behind it"); }));
    release.set_value();
    queue->sync([] {});
    EXPECT_THAT(journal.lines(), ElementsAre("here", "here, slowly", "posted meanwhile", "held", "behind it"));

    // Once the queue has caught up, it is idle again.
    EXPECT_TRUE(lane.runHereOrPost([] {}));
}

} // namespace
} // namespace lumivar::receiver
