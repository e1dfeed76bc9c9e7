/*
 * Keeps tasks ordered by due time, then by arrival, under one mutex. The caller learns the next
 * time from nextDue, takes an entry out with takeDue and passes it to run. The task runs without
 * the lock, and a repeating entry goes back in through enter.
 */
#include "Base/Agenda.h"

namespace lumivar {

std::weak_ptr<Agenda::Entry> Agenda::add(Instant due, std::optional<Duration> interval, Task task) {
    auto entry = std::make_shared<Entry>();
    entry->task = std::move(task);
    entry->interval = interval;
    // A strong reference kept here could outlast the run, and release the task's captures on the wrong thread.
    const std::weak_ptr handle = entry;
    enter(std::move(entry), due);
    return handle;
}

void Agenda::enter(std::shared_ptr<Entry>&& entry, Instant due) {
    const std::lock_guard lock(mutex_);
    // Checked under the lock that cancel takes, so an entry cancelled while its task ran never
    // returns.
    if (!entry->pending) return;
    const Slot slot = entry->slot = {due, arrivals_++};
    entries_.emplace(slot, std::move(entry));
}

void Agenda::cancel(Entry& entry) {
    const std::lock_guard lock(mutex_);
    entry.pending = false;
    entries_.erase(entry.slot);
}

std::optional<Instant> Agenda::nextDue() const {
    const std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.first;
}

std::shared_ptr<Agenda::Entry> Agenda::takeDue(Instant now) {
    const std::lock_guard lock(mutex_);
    if (entries_.empty() || entries_.begin()->first.first > now) return nullptr;
    return std::move(entries_.extract(entries_.begin()).mapped());
}

void Agenda::run(std::shared_ptr<Entry> entry, Instant now) {
    if (!entry->interval) {
        if (entry->pending.exchange(false)) entry->task();
        return;
    }
    if (entry->pending) entry->task();
    const Instant due = entry->slot.first;
    const Duration interval = *entry->interval;
    // Missed turns are skipped and the rhythm kept: due at 0 every 10 ms, run at 25, it is next
    // due at 30.
    enter(std::move(entry), due + interval * ((now - due) / interval + 1));
}

} // namespace lumivar
