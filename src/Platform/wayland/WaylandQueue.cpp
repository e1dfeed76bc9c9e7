#include "Platform/wayland/WaylandQueue.h"

#include "Base/ThreadedQueue.h"
#include "Platform/posix/WatchHandOff.h"

#include <poll.h>

#include <wayland-client.h>

namespace lumivar::platform {

void dispatchWithoutWaiting(wl_display* display, wl_event_queue* queue) {
    while (wl_display_prepare_read_queue(display, queue) != 0)
        wl_display_dispatch_queue_pending(display, queue);
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0)
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
    wl_display_dispatch_queue_pending(display, queue);
}

struct WaylandQueueWatch::State : WatchHandOff {};

/// While the thread is prepared to read, nobody can read from the connection without it, so an event for our queue
/// cannot come between its look at the queue and its wait; and once it has read, the next look finds what came.
WaylandQueueWatch::WaylandQueueWatch(wl_display* display, wl_event_queue* queue, QueueRef target)
    : state_(std::make_shared<State>()) {
    thread_ = std::thread([display, queue, state = state_, target = std::move(target)] {
        nameThisThread("lumivar.wayland");
        pollfd watched[] = {{wl_display_get_fd(display), POLLIN, 0}, {state->interrupt.get(), POLLIN, 0}};
        while (!state->stopped) {
            if (wl_display_prepare_read_queue(display, queue) != 0) {
                if (!WatchHandOff::deliver(state, *target,
                                           [display, queue] { wl_display_dispatch_queue_pending(display, queue); }))
                    return;
                continue;
            }
            wl_display_flush(display);
            const bool answered = poll(watched, 2, -1) > 0;
            // A connection that has failed is the toolkit's to report.
            if (answered && (watched[0].revents & POLLIN)) {
                if (wl_display_read_events(display) != 0) return;
                continue;
            }
            wl_display_cancel_read(display);
            if (answered && (watched[0].revents & (POLLHUP | POLLERR))) return;
        }
    });
}

WaylandQueueWatch::~WaylandQueueWatch() {
    state_->stop();
    thread_.join();
}

} // namespace lumivar::platform
