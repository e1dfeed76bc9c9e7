/*
 * Converts a brightness offset in stops into a light factor, a panel setting and a label.
 */
#include "LumivarSenderKit/common/BrightnessOffset.h"

#include "Base/Saturate.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace lumivar::sender::BrightnessOffset {
namespace {

constexpr double notch = 0.05;
/// A panel's light grows with about this power of its brightness setting.
constexpr double panelGamma = 2.1;

} // namespace

double snapped(double stops) {
    // Infinities and NaN count as no offset, since `clamp` would let NaN through.
    if (!std::isfinite(stops) || std::abs(stops) < notch) return 0;
    return std::clamp(stops, range.lowest, range.highest);
}

double gain(double stops) {
    return std::exp2(stops);
}

// Dividing by the exponent makes the light change by `stops`: 0.5 at 1 stop becomes about 0.5 *
// 1.39 = 0.70. NaN fails the comparison and gives 0.
double level(double level, double stops) {
    const double raised = level * gain(stops / panelGamma);
    return raised > 0 ? std::min(raised, 1.0) : 0;
}

std::string label(double stops) {
    const int percent = saturate<int>(std::round((gain(stops) - 1) * 100));
    if (percent == 0) return "0%";
    return fmt::format("{}{}%", percent > 0 ? "+" : "\u2212", std::abs(percent));
}

} // namespace lumivar::sender::BrightnessOffset
