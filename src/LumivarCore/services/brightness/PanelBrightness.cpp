/*
 * Passes levels to and from the one backlight. The calls that take a display give none, or do
 * nothing, unless it is built in.
 */
#include "LumivarCore/services/brightness/PanelBrightness.h"

#include <algorithm>

namespace lumivar {

std::optional<double> PanelBrightness::level(const platform::DisplayInfo& display) const {
    return display.builtIn ? backlight_.level() : std::nullopt;
}

std::optional<PanelBrightness::Reading> PanelBrightness::builtIn() const {
    const auto level = backlight_.level();
    if (!level) return std::nullopt;
    // A backlight's steps are, as a rule, shares of its duty cycle.
    return Reading{.level = *level, .linear = *level};
}

void PanelBrightness::set(double level, const platform::DisplayInfo& display) {
    if (display.builtIn) setBuiltIn(level);
}

void PanelBrightness::setBuiltIn(double level) {
    // The comparison is false for NaN too, which therefore gives 0; -0.2 also gives 0, and 1.3
    // gives 1.
    backlight_.setLevel(level > 0 ? std::min(level, 1.0) : 0);
}

} // namespace lumivar
