/*
 * Turns raw statistics into short display texts, choosing the unit or the precision from the size
 * of the value.
 */
#include "LumivarCore/transport/Format.h"

#include <fmt/core.h>

namespace lumivar::Format {

std::string gbps(double bytesPerSecond) {
    const double bits = bytesPerSecond * 8;
    return bits >= 1e9 ? fmt::format("{:.2f} Gbps", bits / 1e9) : fmt::format("{:.0f} Mbps", bits / 1e6);
}

std::string ms(double milliseconds) {
    // The choice looks at the value before rounding, so 9.96 gives "10.0 ms" while 10 gives "10
    // ms".
    return fmt::format("{:.{}f} ms", milliseconds, milliseconds < 10 ? 1 : 0);
}

std::string percent(double value) {
    return fmt::format("{:.0f}%", value);
}

std::string bytes(std::uint64_t count) {
    const double mebibytes = static_cast<double>(count) / (1 << 20);
    return mebibytes >= 1024 ? fmt::format("{:.1f} GB", mebibytes / 1024) : fmt::format("{:.0f} MB", mebibytes);
}

} // namespace lumivar::Format
