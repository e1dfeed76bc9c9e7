#pragma once

#include <cstdint>
#include <string>

/// The number texts of the statistics.
namespace lumivar::Format {

/// "1.25 Gbps" or "940 Mbps".
std::string gbps(double bytesPerSecond);
/// "0.4 ms" or "12 ms".
std::string ms(double milliseconds);
std::string percent(double value);
/// "1.5 GB" or "212 MB", in units of 2^30 and 2^20 bytes.
std::string bytes(std::uint64_t count);

} // namespace lumivar::Format
