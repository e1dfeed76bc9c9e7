#pragma once

namespace lumivar::ui {

/// Colours by their meaning. `colorOf` picks each to suit the desktop's palette, light or dark.
enum class Ink { primary, secondary, accent, onAccent, field, green, yellow, orange, red, blue };

enum class Weight { regular, medium, semibold, bold };

struct Style {
    /// In points.
    int size = 12;
    Ink ink = Ink::primary;
    Weight weight = Weight::regular;
    bool mono = false;

    constexpr Style in(Ink other) const { return {size, other, weight, mono}; }
    bool operator==(const Style&) const = default;
};

namespace styles {
constexpr Style headline{14, Ink::primary, Weight::bold};
constexpr Style body{13};
constexpr Style label{12};
constexpr Style section{11, Ink::secondary, Weight::semibold};
constexpr Style caption{11, Ink::secondary};
} // namespace styles

} // namespace lumivar::ui
