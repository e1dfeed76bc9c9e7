/*
 * Computes percentiles by sorting a copy of the window and interpolating between the two nearest
 * samples.
 */
#include "LumivarCore/transport/LatencyStats.h"

#include <algorithm>
#include <cmath>

namespace lumivar {

double LatencyStats::percentile(double fraction) const {
    std::vector<double> sorted = samples_.values();
    if (sorted.empty()) return 0;
    std::ranges::sort(sorted);
    // Samples 10, 20, 30 and 40 at 0.95 give position 2.85, so the result is 30 + 0.85 * 10 =
    // 38.5.
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const double low = sorted[static_cast<std::size_t>(position)];
    const double high = sorted[static_cast<std::size_t>(std::ceil(position))];
    return low + (position - std::floor(position)) * (high - low);
}

} // namespace lumivar
