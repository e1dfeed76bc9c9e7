#pragma once

#include "LumivarCore/wire/PixelSize.h"

#include <cstdint>
#include <optional>
#include <string>

/// The values of the statistics rows. Times are in milliseconds, and any number may be a peer's.
namespace lumivar::StatValue {

/// Stands for a value that is missing.
inline constexpr const char* dash = "—";

std::string capacity(std::optional<double> gbps);
std::string latency(std::optional<double> milliseconds);
std::string encode(double milliseconds);
std::string retransmits(double percent);
std::string quality(std::optional<std::int64_t> score);
/// Changed tiles out of all, such as "23/920".
std::string blocks(double percent, PixelSize frame);
std::string compression(double ratio);
std::string resolution(PixelSize size);
std::string usage(double cpuPercent, std::uint64_t memoryBytes, double gpuPercent);
std::string upload(double milliseconds, double decompressMilliseconds);

} // namespace lumivar::StatValue

namespace lumivar {

enum class ScoreBand { good, fair, poor };

/// A link that has no score yet gets the benefit of the doubt.
constexpr ScoreBand scoreBand(std::optional<std::int64_t> score) {
    if (!score || *score >= 80) return ScoreBand::good;
    return *score < 50 ? ScoreBand::poor : ScoreBand::fair;
}

} // namespace lumivar
