#pragma once

#include <optional>

namespace lumivar::platform {

/// The light behind the built-in panel. Levels run from 0 to 1, on the scale of the desktop's own brightness slider.
class Backlight {
public:
    virtual ~Backlight() = default;

    /// Absent on a computer without one. Any thread.
    virtual std::optional<double> level() const = 0;
    /// Level 0 is the dimmest at which the panel is still lit. Main queue.
    virtual void setLevel(double level) = 0;
};

} // namespace lumivar::platform
