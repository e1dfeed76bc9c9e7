#pragma once

#include "Base/Agenda.h"
#include "Base/Clock.h"
#include "Base/Task.h"
#include "Base/Timer.h"

#include <memory>

namespace lumivar {

/// A place where work runs, and the clock of everything that runs there. Work may be handed in from any thread; it
/// starts in the order in which it falls due.
class Queue {
public:
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    virtual ~Queue() = default;

    virtual Instant now() const { return Clock::now(); }
    /// Whether the caller is running on this queue.
    virtual bool isCurrent() const = 0;

    void post(Task task);
    /// For delayed work that nobody will want to cancel.
    void postAfter(Duration delay, Task task);
    Timer after(Duration delay, Task task);
    /// First runs after one interval. Beats that are missed are dropped, not made up for.
    Timer every(Duration interval, Task task);

    /// Runs the task after what is already posted and waits for it; runs it at once when called on this queue.
    virtual void sync(Task task);

protected:
    Queue() = default;

    const std::shared_ptr<Agenda>& agenda() const { return agenda_; }

private:
    /// Called, on any thread, after the agenda has gained an entry.
    virtual void wake() = 0;

    std::weak_ptr<Agenda::Entry> add(Duration delay, std::optional<Duration> interval, Task task);

    std::shared_ptr<Agenda> agenda_ = std::make_shared<Agenda>();
};

/// Queues are shared, because another thread may still want to post to one whose owner has gone.
using QueueRef = std::shared_ptr<Queue>;

} // namespace lumivar
