#include "LumivarCore/transport/CableScore.h"

#include <algorithm>
#include <cmath>

namespace lumivar::CableScore {
namespace {

/// Nothing for a measure that is negative or not a number.
double penalty(double measure, double pointsEach, double limit) {
    return measure > 0 ? std::min(measure * pointsEach, limit) : 0;
}

} // namespace

int score(double retransmitPercent, double jitterMs, std::optional<double> capacityGbps, double requiredGbps) {
    double points = 100 - penalty(retransmitPercent, 4, 40) - penalty(jitterMs, 3, 30);
    if (capacityGbps && requiredGbps > 0) points -= penalty(1 - *capacityGbps / requiredGbps, 30, INFINITY);
    return static_cast<int>(std::round(std::clamp(points, 0.0, 100.0)));
}

} // namespace lumivar::CableScore
