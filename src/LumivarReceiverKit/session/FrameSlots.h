#pragma once

#include "LumivarCore/transport/Connection.h"

#include <memory>

namespace lumivar::receiver {

/// Bounds the frames between the socket and the end of decoding. A reading thread that finds no slot waits, so a slow
/// receiver slows the sender through TCP and never builds up a backlog of stale pictures. Any thread.
class FrameSlots {
public:
    FrameSlots();

    /// Makes each frame on the connection take a slot, which then travels with the message as its permit.
    void gate(Connection& connection) const;

private:
    class Pool;

    /// Shared, because permits and reading threads may outlive the session.
    const std::shared_ptr<Pool> pool_;
};

} // namespace lumivar::receiver
