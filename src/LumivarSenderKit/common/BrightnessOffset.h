#pragma once

#include <string>

/// How much brighter or darker than this computer's panel a receiver's is kept, in stops: doublings of light.
namespace lumivar::sender::BrightnessOffset {

struct Range {
    double lowest;
    double highest;
};

inline constexpr Range range{-1, 1};

/// Held to the range, with a notch at 0 that a slider can find.
double snapped(double stops);

/// The factor on luminance.
double gain(double stops);

/// The brightness setting, 0...1, that gives `stops` more light than the setting `level`.
double level(double level, double stops);

/// The change of light in percent, such as "+41%".
std::string label(double stops);

} // namespace lumivar::sender::BrightnessOffset
