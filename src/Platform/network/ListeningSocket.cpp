#include "Platform/network/ListeningSocket.h"

#include "Base/Log.h"
#include "Platform/network/SocketOptions.h"
#include "Platform/network/TransportError.h"

#include <fmt/core.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

namespace lumivar::platform {
namespace {

constexpr int backlog = 4;
/// When descriptors or memory run out the peer stays in the backlog, and trying again at once would only spin.
constexpr Duration pauseAfterError = 100ms;

/// A peer that gave up, or whose network failed, before we took it. Linux reports these through `accept`, and the next
/// peer is unaffected.
bool isPeersOwnFailure(int error) {
    switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENOPROTOOPT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP: return true;
    default: return false;
    }
}

} // namespace

ListeningSocket::ListeningSocket(std::uint16_t port) : descriptor_(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!descriptor_) throw TransportError::system("socket", errno);
    setSocketOption(descriptor_, IPPROTO_IPV6, IPV6_V6ONLY, 0);
    setSocketOption(descriptor_, SOL_SOCKET, SO_REUSEADDR, 1);
    askForLargeBuffers(descriptor_);

    sockaddr_in6 bound{.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = in6addr_any};
    auto* address = reinterpret_cast<sockaddr*>(&bound);
    socklen_t size = sizeof bound;
    if (bind(descriptor_.get(), address, size) != 0 || listen(descriptor_.get(), backlog) != 0 ||
        getsockname(descriptor_.get(), address, &size) != 0)
        throw TransportError::system("bind/listen", errno);
    port_ = ntohs(bound.sin6_port);
}

std::optional<TcpSocket> ListeningSocket::accept() {
    for (int reported = 0;;) {
        Descriptor accepted(accept4(descriptor_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        const int error = errno;
        if (isShutDown_) return std::nullopt;
        if (accepted) return TcpSocket(std::move(accepted));
        if (error == EINTR || isPeersOwnFailure(error)) continue;
        if (std::exchange(reported, error) != error)
            logLine(fmt::format("network: {}; still listening", TransportError::system("accept", error).what()));
        std::this_thread::sleep_for(pauseAfterError);
    }
}

void ListeningSocket::shutDown() {
    isShutDown_ = true;
    shutdown(descriptor_.get(), SHUT_RDWR);
}

} // namespace lumivar::platform
