#pragma once

#include "Base/Queue.h"
#include "Platform/posix/ReadWatch.h"
#include "Platform/x11/X11Connection.h"

#include <functional>

union _XEvent;

namespace lumivar::platform {

/// Hands a connection's events to a handler on a queue, and lives on that queue. The handler must not destroy it.
class X11EventPump {
public:
    X11EventPump(X11Connection& connection, QueueRef queue, std::function<void(_XEvent&)> handler);

    /// Events that arrive while a request waits for its answer are read with it and never make the socket readable.
    /// Call this after such a request, unless the handler made it.
    void drainSoon();

private:
    void drain();

    X11Connection& connection_;
    QueueRef queue_;
    std::function<void(_XEvent&)> handler_;
    Timer pendingDrain_;
    ReadWatch watch_;
};

} // namespace lumivar::platform
