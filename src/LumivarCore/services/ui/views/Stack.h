#pragma once

#include "LumivarCore/services/ui/views/View.h"

// Views that arrange others. A stack with nothing to show is nothing itself, and leaves no gap.
namespace lumivar::ui {

constexpr int defaultSpacing = 8;

struct Stack {
    enum class Axis { vertical, horizontal };
    /// Across the axis. In a column, `start` gives the full width to all but controls.
    enum class Align { start, centre, end };

    Axis axis = Axis::vertical;
    Align align = Align::start;
    int spacing = 0;
    /// At both sides, and at top and bottom.
    int padX = 0;
    int padY = 0;
    /// On a tinted, rounded ground.
    bool boxed = false;
    /// Keeps its width, as a control does.
    bool rigid = false;
    /// A row with a control, which follows `RowControls::overhanging`.
    bool mayOverhang = false;
};

/// Along a line, spare width goes to spacers and sliders, and missing width is taken from the widest texts.
View stack(const Stack& layout, Views children);

View column(int spacing, Views children);
/// Centred vertically.
View line(int spacing, Views children);
View box(int spacing, Views children);
View padded(int x, int y, View child);

View spacer();
View divider();

} // namespace lumivar::ui
