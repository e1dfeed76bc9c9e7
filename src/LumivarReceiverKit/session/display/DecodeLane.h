#pragma once

#include "Base/Queue.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace lumivar::receiver {

/// The display's decode queue, which runs one task at a time in the order handed in, with a way around the wake-up of
/// its thread: work that finds nothing there, waiting or running, may run at once on the thread that hands it in. Only
/// what is handed in here counts, so everything that runs on that queue comes this way. A handle: its copies share the
/// queue and what it knows. Any thread.
class DecodeLane {
public:
    explicit DecodeLane(QueueRef queue) : queue_(std::move(queue)), turns_(std::make_shared<Turns>()) {}

    void post(Task task) const;
    /// Runs the task on this thread, and answers true, when nothing handed in before is still waiting or running;
    /// otherwise posts it. Work handed in while it runs waits for it. Not from work on the lane.
    bool runHereOrPost(Task task) const;

private:
    struct Turns {
        /// Held by the work that runs, on the queue's thread or another, so that no two run at once.
        std::mutex running;
        /// Posted and not yet done with.
        std::atomic<int> waiting = 0;
    };

    QueueRef queue_;
    std::shared_ptr<Turns> turns_;
};

} // namespace lumivar::receiver
