#include "Platform/wayland/WaylandQueue.h"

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

} // namespace lumivar::platform
