/*
 * Turns a probe's byte count and duration into gigabits a second.
 */
#include "LumivarCore/wire/ProbeResult.h"

#include <cmath>

namespace lumivar {

double ProbeResult::gbps() const {
    // The negated comparison also catches NaN. 125,000,000 bytes in 1 s give 1.
    if (bytes <= 0 || !(seconds > 0)) return 0;
    const double rate = static_cast<double>(bytes) * 8 / seconds / 1e9;
    return std::isfinite(rate) ? rate : 0;
}

} // namespace lumivar
