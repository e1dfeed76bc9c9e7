#include "Platform/network/IPAddress.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>

namespace lumivar::platform {
namespace {

constexpr std::size_t v4Size = 4;
constexpr std::size_t v6Size = 16;
constexpr std::uint8_t mappedPrefix[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

unsigned parseScope(const std::string& text) {
    unsigned index = if_nametoindex(text.c_str());
    if (index == 0) std::from_chars(text.data(), text.data() + text.size(), index);
    return index;
}

} // namespace

std::optional<IPAddress> IPAddress::fromBytes(std::span<const std::uint8_t> bytes, unsigned scope) {
    if (bytes.size() != v4Size && bytes.size() != v6Size) return std::nullopt;
    if (bytes.size() == v6Size && std::equal(std::begin(mappedPrefix), std::end(mappedPrefix), bytes.begin()))
        bytes = bytes.last(v4Size);

    IPAddress address;
    std::ranges::copy(bytes, address.bytes_.begin());
    if (bytes.size() == v6Size) {
        address.family_ = AddressFamily::v6;
        const bool isLinkLocal = bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80;
        if (isLinkLocal) address.scope_ = scope;
    }
    return address;
}

std::optional<IPAddress> IPAddress::fromSocketAddress(const sockaddr* address) {
    if (address && address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return fromBytes({reinterpret_cast<const std::uint8_t*>(&v4->sin_addr), v4Size});
    }
    if (address && address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return fromBytes(v6->sin6_addr.s6_addr, v6->sin6_scope_id);
    }
    return std::nullopt;
}

std::optional<IPAddress> IPAddress::parse(std::string_view text) {
    const std::size_t percent = text.find('%');
    const bool scoped = percent != std::string_view::npos;
    const std::string numeric(text.substr(0, percent));
    std::uint8_t bytes[v6Size];
    if (!scoped && inet_pton(AF_INET, numeric.c_str(), bytes) == 1) return fromBytes({bytes, v4Size});
    if (inet_pton(AF_INET6, numeric.c_str(), bytes) != 1) return std::nullopt;
    return fromBytes(bytes, scoped ? parseScope(std::string(text.substr(percent + 1))) : 0);
}

IPAddress IPAddress::withoutScope() const {
    IPAddress address = *this;
    address.scope_ = 0;
    return address;
}

bool IPAddress::isLoopback() const {
    if (family_ == AddressFamily::v4) return bytes_[0] == IN_LOOPBACKNET;
    return std::ranges::equal(bytes_, in6addr_loopback.s6_addr);
}

bool IPAddress::sharesSubnet(const IPAddress& other, const IPAddress& netmask) const {
    if (other.family_ != family_ || netmask.family_ != family_) return false;
    for (std::size_t i = 0; i < bytes_.size(); ++i)
        if ((bytes_[i] ^ other.bytes_[i]) & netmask.bytes_[i]) return false;
    return true;
}

std::string IPAddress::text() const {
    char numeric[INET6_ADDRSTRLEN];
    const std::string text =
        inet_ntop(family_ == AddressFamily::v4 ? AF_INET : AF_INET6, bytes_.data(), numeric, sizeof numeric);
    if (scope_ == 0) return text;
    char name[IF_NAMESIZE];
    return text + '%' + (if_indextoname(scope_, name) ? name : std::to_string(scope_));
}

} // namespace lumivar::platform
