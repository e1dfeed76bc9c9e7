#pragma once

#include <netdb.h>

#include <cstdint>
#include <memory>
#include <string>

namespace lumivar::platform {

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

/// The host's addresses of every family in the resolver's order; null when there are none.
inline AddressList resolveAddresses(const std::string& host, std::uint16_t port, int socketType, int flags = 0) {
    const addrinfo hints{.ai_flags = flags | AI_NUMERICSERV, .ai_family = AF_UNSPEC, .ai_socktype = socketType};
    addrinfo* first = nullptr;
    const bool found = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &first) == 0;
    return {found ? first : nullptr, freeaddrinfo};
}

} // namespace lumivar::platform
