#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sockaddr;

namespace lumivar::platform {

enum class AddressFamily { v4, v6 };

/// An IPv4 or IPv6 address. An IPv4-mapped IPv6 address is held as the IPv4 address that it stands for, so the two
/// spellings of one peer compare equal.
class IPAddress {
public:
    /// `bytes` are 4 or 16, in network order. The scope is kept for IPv6 link-local addresses only.
    static std::optional<IPAddress> fromBytes(std::span<const std::uint8_t> bytes, unsigned scope = 0);
    static std::optional<IPAddress> fromSocketAddress(const sockaddr* address);
    /// Numeric text, with or without a "%" scope (an interface's name or index).
    static std::optional<IPAddress> parse(std::string_view text);

    AddressFamily family() const { return family_; }
    /// The index of the interface on whose link the address is meant, or 0.
    unsigned scope() const { return scope_; }
    IPAddress withoutScope() const;
    bool isLoopback() const;
    bool sharesSubnet(const IPAddress& other, const IPAddress& netmask) const;

    /// The numeric form, followed by "%" and the interface when there is a scope.
    std::string text() const;

    bool operator==(const IPAddress&) const = default;

private:
    AddressFamily family_ = AddressFamily::v4;
    std::array<std::uint8_t, 16> bytes_{};
    unsigned scope_ = 0;
};

} // namespace lumivar::platform
