#pragma once

#include <cstdint>

namespace lumivar::platform {

/// The kernel's view of one TCP connection. The counts include retransmissions.
struct TCPInfo {
    std::uint64_t sentPackets = 0;
    std::uint64_t retransmittedPackets = 0;
    /// The smoothed round-trip time and its variation.
    double rttMs = 0;
    double rttVarMs = 0;
    std::uint64_t sentBytes = 0;
    /// Bytes in the send buffer, those in flight included.
    std::int64_t sendBuffered = 0;
    /// Bytes that the peer is ready to take.
    std::int64_t peerWindow = 0;

    double retransmitPercent() const {
        return sentPackets == 0 ? 0
                                : static_cast<double>(retransmittedPackets) / static_cast<double>(sentPackets) * 100;
    }

    bool operator==(const TCPInfo&) const = default;
};

} // namespace lumivar::platform
