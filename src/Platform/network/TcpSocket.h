#pragma once

#include "Base/Bytes.h"
#include "Base/Clock.h"
#include "Platform/network/IPAddress.h"
#include "Platform/network/TCPInfo.h"
#include "Platform/posix/Descriptor.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace lumivar::platform {

/// A connected, blocking TCP socket with Nagle's algorithm off. One thread may receive while another sends, and any
/// may ask about it or shut it down.
class TcpSocket {
public:
    /// The most pieces that one `send` takes.
    static constexpr std::size_t maxPieces = 1024;

    /// Tries each address of the host in turn, each for the whole time-out, and only through `interface` if that is
    /// given. Throws the `TransportError` of the last attempt.
    static TcpSocket connect(const std::string& host, std::uint16_t port, const std::optional<std::string>& interface,
                             Duration timeout);

    explicit TcpSocket(Descriptor connected);

    /// The count; 0 at the end of the stream; negative, with `errno` set, on failure.
    std::ptrdiff_t receive(std::span<std::uint8_t> space, bool waitForAll);
    /// Writes the pieces with one system call and answers how many bytes it took. Throws `std::system_error`.
    std::size_t send(std::span<const ByteSpan> pieces);
    /// The same without waiting: 0 when the kernel takes nothing now, and on failure, which `send` then reports.
    std::size_t sendNow(std::span<const ByteSpan> pieces);
    /// False when the time runs out first. Throws `std::system_error`.
    bool waitUntilWritable(Duration timeout);
    /// Wakes whoever is blocked in one of the calls above, for good.
    void shutDown();

    /// The socket counts as writable only while fewer bytes than this are unsent; 0 lifts that.
    void setUnsentLowWater(std::size_t bytes);
    /// Asks Wi-Fi to schedule the packets as interactive video.
    void markAsVideo();

    /// Bytes that the kernel holds and has not yet put on the link.
    std::size_t unsentBytes() const;
    std::optional<TCPInfo> info() const;
    std::optional<IPAddress> localAddress() const;
    std::optional<IPAddress> peerAddress() const;

private:
    Descriptor descriptor_;
};

} // namespace lumivar::platform
