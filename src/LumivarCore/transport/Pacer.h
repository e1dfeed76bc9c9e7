#pragma once

#include "Base/Clock.h"

#include <algorithm>
#include <cstddef>

namespace lumivar {

/// Holds a writer to an average bit rate. Idle time earns no credit, so a pause is never followed by a burst; a debt
/// is paid off at most a second at a time. Used on one queue.
class Pacer {
public:
    /// How long to pause after having written so many bytes.
    Duration pauseAfter(std::size_t bytes, double bitsPerSecond, Instant now) {
        if (!(bitsPerSecond > 0)) return Duration::zero();
        const double seconds = std::min(static_cast<double>(bytes) * 8 / bitsPerSecond, toSeconds(longestDebt));
        paidUntil_ = std::max(paidUntil_, now) + fromSeconds(seconds);
        return std::min(paidUntil_ - now, longestPause);
    }

private:
    static constexpr Duration longestPause = 1s;
    /// For one write; it keeps an absurd rate from overflowing the clock.
    static constexpr Duration longestDebt = 1h;

    Instant paidUntil_;
};

} // namespace lumivar
