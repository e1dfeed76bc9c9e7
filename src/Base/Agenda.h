#pragma once

#include "Base/Clock.h"
#include "Base/Task.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace lumivar {

/// What a queue has to do, in the order of time and then of arrival. Any thread.
class Agenda {
public:
    using Slot = std::pair<Instant, std::uint64_t>;

    struct Entry {
        Task task;
        std::optional<Duration> interval;
        Slot slot;
        /// False once cancelled, and from the moment a one-shot task begins.
        std::atomic<bool> pending = true;
    };

    std::weak_ptr<Entry> add(Instant due, std::optional<Duration> interval, Task task);
    void cancel(Entry& entry);

    std::optional<Instant> nextDue() const;
    /// Removes the first entry if it is due. The caller hands it to `run`.
    std::shared_ptr<Entry> takeDue(Instant now);
    /// Runs the task and enters a repeating one again, on its old beat and without the beats that were missed.
    void run(std::shared_ptr<Entry> entry, Instant now);

private:
    void enter(std::shared_ptr<Entry>&& entry, Instant due);

    mutable std::mutex mutex_;
    std::map<Slot, std::shared_ptr<Entry>> entries_;
    std::uint64_t arrivals_ = 0;
};

} // namespace lumivar
