#pragma once

#include "Base/SerialQueue.h"
#include "LumivarCore/transport/Connection.h"
#include "Platform/network/ListeningSocket.h"
#include "Platform/network/Network.h"
#include "Platform/network/TransportError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace lumivar {

using platform::TransportError;

/// Accepts TCP connections from IPv4 and IPv6 peers on a thread of its own. Whom to admit is the owner's business.
/// Started and stopped on the owner's queue.
class Listener {
public:
    /// Port 0 lets the system choose. Throws `TransportError`. The network must outlast the connections.
    Listener(std::uint16_t port, const platform::Network& network, QueueRef background);
    ~Listener();

    /// Set before `start`. Runs on the accepting thread with a connection that is not started yet; one that nobody
    /// keeps is closed.
    std::function<void(ConnectionRef)> onAccept;

    std::uint16_t port() const { return port_; }

    /// Does nothing the second time, nor after `stop`.
    void start();
    /// Waits for a call of `onAccept` that is under way.
    void stop();

private:
    /// Shared with the thread, so that it is closed only after the thread has left it.
    std::shared_ptr<platform::ListeningSocket> socket_;
    const std::uint16_t port_;
    const platform::Network& network_;
    const QueueRef background_;
    std::optional<SerialQueue> accepting_;
};

} // namespace lumivar
