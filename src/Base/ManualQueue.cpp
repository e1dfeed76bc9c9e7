/*
 * Runs due entries on the caller's thread, moving the clock from one due time to the next.
 */
#include "Base/ManualQueue.h"

#include <algorithm>

namespace lumivar {

void ManualQueue::sync(Task task) {
    if (!running_) drain();
    task();
}

void ManualQueue::advance(Duration duration) {
    const Instant end = now() + duration;
    const bool wasRunning = std::exchange(running_, true);
    while (auto entry = agenda()->takeDue(end)) {
        // An entry that was already overdue must not turn the clock back.
        now_ = std::max(now(), entry->slot.first);
        agenda()->run(std::move(entry), now());
    }
    now_ = std::max(now(), end);
    running_ = wasRunning;
}

} // namespace lumivar
