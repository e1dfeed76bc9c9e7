#pragma once

#include "Base/Queue.h"

#include <memory>
#include <thread>

struct wl_display;
struct wl_event_queue;

namespace lumivar::platform {

/// Runs what the connection has brought for a queue of our own, reading from the connection if nobody else is, and
/// never waits. The toolkit dispatches only its own queue, so ours are dispatched from the main queue by this.
void dispatchWithoutWaiting(wl_display* display, wl_event_queue* queue);

/// Dispatches a queue of our own on one of our queues as soon as the connection brings it events, whichever thread
/// reads them: the toolkit reads the connection on a thread of its own, and an event that it has read for our queue
/// makes the connection no more readable. The display and the queue must outlive it. Destroy it on that queue.
class WaylandQueueWatch {
public:
    WaylandQueueWatch(wl_display* display, wl_event_queue* queue, QueueRef target);
    ~WaylandQueueWatch();
    WaylandQueueWatch(const WaylandQueueWatch&) = delete;
    WaylandQueueWatch& operator=(const WaylandQueueWatch&) = delete;

private:
    struct State;

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace lumivar::platform
