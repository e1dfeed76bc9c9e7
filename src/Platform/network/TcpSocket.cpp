/*
 * Opens TCP connections and wraps the system calls on a connected socket. `connect` resolves the
 * host and gives each address to `connectTo`, which works on a non-blocking socket to enforce the
 * time-out and makes it blocking before handing it over. Sending and waiting share `sendPieces`
 * and `pollWritable`, which repeat calls that a signal interrupted. The object's only state is its
 * descriptor.
 */
#include "Platform/network/TcpSocket.h"

#include "Base/Saturate.h"
#include "Platform/network/AddressList.h"
#include "Platform/network/SocketOptions.h"
#include "Platform/network/TransportError.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h> // The C library's `tcp_info` stops short of the byte counts.
#include <net/if.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace lumivar::platform {
namespace {

/// As `poll` answers, but a signal neither ends the wait nor makes it longer.
int pollWritable(const Descriptor& socket, Duration timeout) {
    const Instant deadline = Clock::now() + timeout;
    pollfd watched{socket.get(), POLLOUT, 0};
    // TEMP_FAILURE_RETRY evaluates its argument again on each try, so the time left is computed
    // afresh: with 500 ms and a signal after 200, the second wait gets 300. The floor of 0
    // matters, since a negative time-out makes `poll` wait for ever.
    const auto millisecondsLeft = [&] { return std::max(0, saturate<int>(toMilliseconds(deadline - Clock::now()))); };
    return TEMP_FAILURE_RETRY(poll(&watched, 1, millisecondsLeft()));
}

/// One system call for all the pieces.
ssize_t sendPieces(const Descriptor& socket, std::span<const ByteSpan> pieces, int flags) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const ByteSpan piece : pieces)
        vectors.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
    const msghdr message{.msg_iov = vectors.data(), .msg_iovlen = vectors.size()};
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by default
    // ends the process. With it the call fails with EPIPE.
    return TEMP_FAILURE_RETRY(sendmsg(socket.get(), &message, MSG_NOSIGNAL | flags));
}

/// Trust may rest on the link that a connection uses, so an interface that cannot be had fails the attempt.
void bindToInterface(const Descriptor& socket, const std::string& interface) {
    const int index = static_cast<int>(if_nametoindex(interface.c_str()));
    if (index == 0) throw TransportError::system("connect", ENODEV);
    // Called directly, because `setSocketOption` would hide a failure and let the connection take
    // another link.
    if (setsockopt(socket.get(), SOL_SOCKET, SO_BINDTOIFINDEX, &index, sizeof index) != 0)
        throw TransportError::system("connect", errno);
}

Descriptor connectTo(const addrinfo& address, const std::optional<std::string>& interface, Duration timeout) {
    Descriptor socket(::socket(address.ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol));
    if (!socket) throw TransportError::system("socket", errno);
    askForLargeBuffers(socket);
    // Has to precede the connection attempt, which is when the route is chosen.
    if (interface) bindToInterface(socket, *interface);

    if (::connect(socket.get(), address.ai_addr, address.ai_addrlen) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking socket and means that the handshake
        // is under way.
        if (errno != EINPROGRESS) throw TransportError::system("connect", errno);
        if (pollWritable(socket, timeout) <= 0) throw TransportError::timeout();
        // A refused connection makes the socket writable too, so the outcome has to be fetched
        // through SO_ERROR, where 0 means connected.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        if (error != 0) throw TransportError::system("connect", error);
    }
    // Clears that one flag and keeps the others. `receive` and `send` rely on a socket that
    // blocks.
    fcntl(socket.get(), F_SETFL, fcntl(socket.get(), F_GETFL) & ~O_NONBLOCK);
    return socket;
}

std::optional<IPAddress> addressOf(const Descriptor& socket, int (*query)(int, sockaddr*, socklen_t*)) {
    // Large enough for either family; the query overwrites `size` with the length used.
    sockaddr_storage storage{};
    auto* address = reinterpret_cast<sockaddr*>(&storage);
    socklen_t size = sizeof storage;
    return query(socket.get(), address, &size) == 0 ? IPAddress::fromSocketAddress(address) : std::nullopt;
}

// A failed query counts as an empty queue.
int queueLength(const Descriptor& socket, unsigned long request) {
    int bytes = 0;
    return ioctl(socket.get(), request, &bytes) == 0 ? bytes : 0;
}

} // namespace

TcpSocket TcpSocket::connect(const std::string& host, std::uint16_t port, const std::optional<std::string>& interface,
                             Duration timeout) {
    const AddressList addresses = resolveAddresses(host, port, SOCK_STREAM);
    if (!addresses) throw TransportError::resolve(host);
    // Needs no end condition: the list has at least one entry, and each pass returns, moves on, or
    // rethrows at the last address. Two addresses that both time out after 5 s take 10 s in all.
    for (const addrinfo* address = addresses.get();; address = address->ai_next) {
        try {
            return TcpSocket(connectTo(*address, interface, timeout));
        } catch (const TransportError&) {
            if (!address->ai_next) throw;
        }
    }
}

// Accepted sockets come through here as well as those made by `connect`, so both get TCP_NODELAY.
TcpSocket::TcpSocket(Descriptor connected) : descriptor_(std::move(connected)) {
    setSocketOption(descriptor_, IPPROTO_TCP, TCP_NODELAY, 1);
}

std::ptrdiff_t TcpSocket::receive(std::span<std::uint8_t> space, bool waitForAll) {
    // Even with `waitForAll` the count can fall short of the space, when the stream ends, an error
    // occurs or a signal arrives midway. Callers have to check it.
    return TEMP_FAILURE_RETRY(recv(descriptor_.get(), space.data(), space.size(), waitForAll ? MSG_WAITALL : 0));
}

std::size_t TcpSocket::send(std::span<const ByteSpan> pieces) {
    const ssize_t count = sendPieces(descriptor_, pieces, 0);
    if (count < 0) throwSystemError("sendmsg");
    // May be less than the total if the call was cut short after some bytes, and the caller then
    // continues from there.
    return count;
}

std::size_t TcpSocket::sendNow(std::span<const ByteSpan> pieces) {
    // Turns the -1 of a failure into 0 before the conversion to an unsigned type, where it would
    // become a huge count.
    return std::max<ssize_t>(sendPieces(descriptor_, pieces, MSG_DONTWAIT), 0);
}

bool TcpSocket::waitUntilWritable(Duration timeout) {
    const int ready = pollWritable(descriptor_, timeout);
    if (ready < 0) throwSystemError("poll");
    // An error or hang-up also ends the wait with true, and the next `send` then meets the
    // failure.
    return ready > 0;
}

void TcpSocket::shutDown() {
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // inside a call on it.
    shutdown(descriptor_.get(), SHUT_RDWR);
}

void TcpSocket::setUnsentLowWater(std::size_t bytes) {
    // The option is an int, so larger values are held at its maximum instead of wrapping.
    setSocketOption(descriptor_, IPPROTO_TCP, TCP_NOTSENT_LOWAT, saturate<int>(bytes));
}

void TcpSocket::markAsVideo() {
    // Both, because an IPv6 socket may be carrying IPv4.
    setSocketOption(descriptor_, IPPROTO_IP, IP_TOS, IPTOS_DSCP_AF41);
    // Fails on a plain IPv4 socket, which `setSocketOption` ignores.
    setSocketOption(descriptor_, IPPROTO_IPV6, IPV6_TCLASS, IPTOS_DSCP_AF41);
}

std::size_t TcpSocket::unsentBytes() const {
    return queueLength(descriptor_, SIOCOUTQNSD);
}

std::optional<TCPInfo> TcpSocket::info() const {
    // Zeroed first, because a kernel that knows fewer fields fills only the start, and the rest
    // then read as 0.
    tcp_info kernel{};
    socklen_t size = sizeof kernel;
    if (getsockopt(descriptor_.get(), IPPROTO_TCP, TCP_INFO, &kernel, &size) != 0) return std::nullopt;
    // The kernel gives both round-trip figures in microseconds, so 12000 becomes 12 ms. SIOCOUTQ
    // counts bytes until they are acknowledged, unlike the query in `unsentBytes`: with 100
    // buffered and 30 unsent, 70 are in flight.
    return TCPInfo{.sentPackets = kernel.tcpi_segs_out,
                   .retransmittedPackets = kernel.tcpi_total_retrans,
                   .rttMs = toMilliseconds(std::chrono::microseconds(kernel.tcpi_rtt)),
                   .rttVarMs = toMilliseconds(std::chrono::microseconds(kernel.tcpi_rttvar)),
                   .sentBytes = kernel.tcpi_bytes_sent,
                   .sendBuffered = queueLength(descriptor_, SIOCOUTQ),
                   .peerWindow = kernel.tcpi_snd_wnd};
}

std::optional<IPAddress> TcpSocket::localAddress() const {
    return addressOf(descriptor_, getsockname);
}

std::optional<IPAddress> TcpSocket::peerAddress() const {
    return addressOf(descriptor_, getpeername);
}

} // namespace lumivar::platform
