#pragma once

#include <optional>

namespace lumivar {

/// How bright a panel is: its luminance where that is known, and its brightness setting, 0...1.
struct PanelLight {
    std::optional<double> nits;
    double level = 0;

    bool operator==(const PanelLight&) const = default;
};

} // namespace lumivar
