#pragma once

#include "Base/Clock.h"

#include <cstdint>

namespace lumivar {

/// What this process costs. Used on its owner's queue. CPU time is real time, so this reads the real clock.
class ProcessMetrics {
public:
    struct Sample {
        /// Since the previous sample; 100 for each busy core.
        double cpuPercent = 0;
        /// Memory that is the process's own, in RAM or swapped out: no mapped files.
        std::uint64_t memoryBytes = 0;
    };

    ProcessMetrics();

    Sample sample();

private:
    Duration lastCPU_;
    Instant lastWall_;
};

} // namespace lumivar
