/*
 * Empties a connection's event queue into the handler, both when the socket turns readable and
 * from a zero-delay timer for events that Xlib has already read.
 */
#include "Platform/x11/X11EventPump.h"

#include <X11/Xlib.h>

namespace lumivar::platform {

X11EventPump::X11EventPump(X11Connection& connection, QueueRef queue, std::function<void(XEvent&)> handler)
    : connection_(connection), queue_(std::move(queue)), handler_(std::move(handler)),
      watch_(ConnectionNumber(connection.get()), queue_, [this] { drain(); }) {
    // Requests made before the watch existed may have read events in already.
    drainSoon();
}

void X11EventPump::drainSoon() {
    if (!pendingDrain_.pending()) pendingDrain_ = queue_->after(0s, [this] { drain(); });
}

void X11EventPump::drain() {
    while (XPending(connection_.get()) > 0) {
        XEvent event;
        XNextEvent(connection_.get(), &event);
        handler_(event);
    }
}

} // namespace lumivar::platform
