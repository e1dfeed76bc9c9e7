#pragma once

#include "Base/Clock.h"

#include <deque>
#include <mutex>

namespace lumivar {

/// Events per second over a sliding window. Any thread may call.
class RateCounter {
public:
    explicit RateCounter(Duration window) : window_(window) {}

    void tick(Instant now);
    double ratePerSecond(Instant now);

private:
    void prune(Instant now);

    const Duration window_;
    std::mutex mutex_;
    std::deque<Instant> stamps_;
};

} // namespace lumivar
