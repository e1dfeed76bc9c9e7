#pragma once

#include "LumivarCore/transport/History.h"

namespace lumivar {

/// The last round-trip times, in milliseconds. Without samples the percentiles are 0.
class LatencyStats {
public:
    explicit LatencyStats(std::size_t window) : samples_(window) {}

    void add(double ms) { samples_.push(ms); }

    std::size_t window() const { return samples_.capacity(); }
    double p50() const { return percentile(0.5); }
    double p95() const { return percentile(0.95); }
    double jitter() const { return p95() - p50(); }
    std::optional<double> last() const { return samples_.last(); }

private:
    double percentile(double fraction) const;

    History samples_;
};

} // namespace lumivar
