#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumivar::LumivarProtocol {

/// Peers stream only when their versions are equal.
inline constexpr std::int64_t version = 11;

/// The DNS-SD service type under which the product's receivers are advertised.
std::string bonjourType(std::string_view productName);

} // namespace lumivar::LumivarProtocol
