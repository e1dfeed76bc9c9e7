#pragma once

#include "Platform/displays/Displays.h"

#include <optional>

namespace lumivar::receiver {

/// Puts a panel into the mode that shows its own pixels one to one while it shows a stream. `Displays` undoes a switch
/// that the app does not live to undo. Main queue.
class PanelMode {
public:
    explicit PanelMode(platform::Displays& displays) : displays_(displays) {}

    /// The new size in pixels when a switch was made just now. One made on another display is undone first.
    std::optional<Size> match(platform::DisplayID display);
    void restore();

private:
    struct Switch {
        platform::DisplayID display;
        platform::DisplayMode original;
    };

    bool trySetting(platform::DisplayID display, const platform::DisplayMode& mode);

    platform::Displays& displays_;
    std::optional<Switch> switched_;
};

} // namespace lumivar::receiver
