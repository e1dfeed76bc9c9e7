#pragma once

#include "Base/Clock.h"

#include <mutex>

namespace lumivar {

/// The share of wall time that GPU work took. Any thread may call.
class GPUTimeMeter {
public:
    explicit GPUTimeMeter(Instant now) : since_(now) {}

    /// Ignores a time that is not above 0.
    void add(std::chrono::duration<double> busy);
    /// At most 100. Begins the next period.
    double percentSinceLastRead(Instant now);
    double lastPercent() const;

private:
    mutable std::mutex mutex_;
    std::chrono::duration<double> busy_{};
    Instant since_;
    double last_ = 0;
};

} // namespace lumivar
