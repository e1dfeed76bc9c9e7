#pragma once

#include "Base/Queue.h"
#include "Platform/posix/Descriptor.h"

#include <sys/eventfd.h>

#include <atomic>
#include <functional>
#include <memory>

namespace lumivar::platform {

/// What a thread that watches a descriptor shares with the queue that it hands its work to: one hand-over at a time,
/// and a descriptor of its own to poll beside the watched one, by which the owner wakes it to end.
struct WatchHandOff {
    Descriptor interrupt = Descriptor::checked(eventfd(0, EFD_CLOEXEC), "eventfd");
    std::atomic<bool> stopped = false;
    /// The watched descriptor stays readable until the work has read it, so the thread waits for that in between.
    std::atomic<bool> delivering = false;

    /// From the watching thread: has `queue` run `work` unless the watch stops meanwhile, and waits until it has.
    /// False, with nothing handed over, once the owner has asked it to end: the owner then waits for the thread on the
    /// queue, which would never run the work.
    static bool deliver(const std::shared_ptr<WatchHandOff>& handOff, Queue& queue, std::function<void()> work) {
        // Before the look at `stopped`, so that a stop between the two wakes the wait below.
        handOff->delivering = true;
        if (handOff->stopped) return false;
        queue.post([handOff, work = std::move(work)] {
            if (!handOff->stopped) work();
            handOff->resume();
        });
        handOff->delivering.wait(true);
        return true;
    }

    /// From the owner: wakes the thread wherever it waits, to end.
    void stop() {
        stopped = true;
        resume();
        eventfd_write(interrupt.get(), 1);
    }

private:
    void resume() {
        delivering = false;
        delivering.notify_one();
    }
};

} // namespace lumivar::platform
