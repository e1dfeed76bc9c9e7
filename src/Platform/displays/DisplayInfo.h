#pragma once

#include "Base/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumivar::platform {

/// Names a display for as long as it is part of the desktop. Never 0.
using DisplayID = std::uint32_t;

struct DisplayMode {
    std::uint32_t id = 0;
    Size pixels;
    /// Pixels to a point: the desktop's for a real screen, and the one it was made with for a virtual display.
    int scale = 1;
    /// In Hz; 0 when unknown.
    double refreshRate = 0;
    /// The panel itself names this mode as its own.
    bool native = false;

    Size points() const { return {pixels.width / scale, pixels.height / scale}; }

    friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

/// What tells one monitor from another across restarts. A number that the monitor does not report is 0.
struct DisplayIdentity {
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    /// The position of its connector among the computer's.
    std::uint32_t unit = 0;

    friend bool operator==(const DisplayIdentity&, const DisplayIdentity&) = default;
};

struct DisplayInfo {
    DisplayID id = 0;
    /// For people: the monitor's own name where it reports one.
    std::string name;
    /// Its place on the desktop. Displays of different scales share one desktop, so all its coordinates are pixels.
    Rect frame;
    DisplayMode mode;
    /// Empty when unknown.
    Size millimeters;
    DisplayIdentity identity;
    bool builtIn = false;
    bool main = false;
    /// The display whose picture this one repeats.
    std::optional<DisplayID> mirrors;

    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

} // namespace lumivar::platform
