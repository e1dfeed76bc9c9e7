#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumivar::sender {

/// What a receiver announces of itself. None of it is proven.
struct DiscoveredReceiver {
    /// The service's name, which identifies the receiver in a list.
    std::string name;
    std::string model;
    /// The panel's pixels, as in "5120x2880".
    std::string panel;
    std::uint16_t port = 0;
    std::string host;
    /// Numeric; a link-local IPv6 address has its "%" scope.
    std::vector<std::string> addresses;
    std::string deviceID;

    bool operator==(const DiscoveredReceiver&) const = default;
};

} // namespace lumivar::sender
