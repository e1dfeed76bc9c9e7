/*
 * Every way of handing in work ends in one private step that enters it into the agenda and then
 * wakes whoever carries the queue.
 */
#include "Base/Queue.h"

#include <algorithm>
#include <future>

namespace lumivar {

std::weak_ptr<Agenda::Entry> Queue::add(Duration delay, std::optional<Duration> interval, Task task) {
    auto entry = agenda_->add(now() + std::max(delay, Duration::zero()), interval, std::move(task));
    wake();
    return entry;
}

void Queue::post(Task task) {
    postAfter(Duration::zero(), std::move(task));
}

void Queue::postAfter(Duration delay, Task task) {
    add(delay, std::nullopt, std::move(task));
}

Timer Queue::after(Duration delay, Task task) {
    return {agenda_, add(delay, std::nullopt, std::move(task))};
}

Timer Queue::every(Duration interval, Task task) {
    // The repeat is at least one clock tick, so a zero or negative interval still moves forward.
    return {agenda_, add(interval, std::max(interval, Duration(1)), std::move(task))};
}

void Queue::sync(Task task) {
    if (isCurrent()) return task();
    // Capturing by reference is enough because this call waits; `get` also rethrows what the task
    // threw.
    std::packaged_task<void()> work([&task] { task(); });
    auto done = work.get_future();
    post(std::move(work));
    done.get();
}

} // namespace lumivar
