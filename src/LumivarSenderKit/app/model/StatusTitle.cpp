/*
 * Formats the frame rate and throughput of a running stream as short text for the menu bar.
 */
#include "LumivarSenderKit/app/model/StatusTitle.h"

#include <fmt/core.h>

#include <cmath>

namespace lumivar::sender {
namespace {

std::string rateText(double bitsPerSecond) {
    // From 10G on the decimal goes: 12e9 gives 12G, 2.54e9 gives 2.5G and 888e6 gives 888M.
    if (bitsPerSecond >= 10e9) return fmt::format("{:.0f}G", bitsPerSecond / 1e9);
    if (bitsPerSecond >= 1e9) return fmt::format("{:.1f}G", bitsPerSecond / 1e9);
    return fmt::format("{:.0f}M", bitsPerSecond / 1e6);
}

} // namespace

std::string menuBarText(const SenderSnapshot& snapshot, bool enabled) {
    if (!enabled || !snapshot.isStreaming) return {};
    // U+2007 is a space as wide as a digit.
    return fmt::format("{:\u2007>2.0f}fps · {:\u2007>4}", std::round(snapshot.stats.sentFPS),
                       rateText(snapshot.stats.throughputBitsPerSecond));
}

} // namespace lumivar::sender
