#pragma once

struct wl_display;
struct wl_event_queue;

namespace lumivar::platform {

/// Runs what the connection has brought for a queue of our own, reading from the connection if nobody else is, and
/// never waits. The toolkit dispatches only its own queue, so ours are dispatched from the main queue by this.
void dispatchWithoutWaiting(wl_display* display, wl_event_queue* queue);

} // namespace lumivar::platform
