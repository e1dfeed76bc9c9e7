#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::ui {

struct Level {
    std::string name;
    /// Hears every step of a drag.
    Binding<double> value;
    /// The symbols at the two ends.
    std::string low;
    std::string high;
    double lowest = 0;
    double highest = 1;
    /// The value in words, beside the name.
    std::optional<std::string> detail = {};
};

/// A named slider in a box of its own.
View levelSlider(const Level& level);

/// Filled to the fraction, which may be any number. It takes the width that there is.
View bar(double fraction, Ink ink);

} // namespace lumivar::ui
