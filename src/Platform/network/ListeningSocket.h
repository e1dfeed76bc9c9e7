#pragma once

#include "Platform/network/TcpSocket.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace lumivar::platform {

/// Listens on one TCP port of every IPv4 and IPv6 address. One thread accepts, and any may shut it down.
class ListeningSocket {
public:
    /// Port 0 lets the system choose. Throws `TransportError`.
    explicit ListeningSocket(std::uint16_t port);

    std::uint16_t port() const { return port_; }

    /// Waits for the next peer, through whatever errors occur meanwhile. None only after `shutDown`.
    std::optional<TcpSocket> accept();
    void shutDown();

private:
    Descriptor descriptor_;
    std::uint16_t port_ = 0;
    std::atomic<bool> isShutDown_ = false;
};

} // namespace lumivar::platform
