#pragma once

#include <optional>

namespace lumivar::CableScore {

/// The quality of a link from 0 to 100. Retransmissions cost up to 40 points, jitter up to 30, and a capacity below
/// what the stream requires up to 30.
int score(double retransmitPercent, double jitterMs, std::optional<double> capacityGbps, double requiredGbps);

} // namespace lumivar::CableScore
