#pragma once

#include "Platform/displays/DisplayInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The layout that GNOME's compositor reports through its display configuration interface, as plain values, and the
/// decisions taken over it. Any thread.
struct MutterDisplayState {
    struct Mode {
        /// The compositor's own name for it, as "1920x1080@60.000".
        std::string id;
        Size pixels;
        double refreshRate = 0;
        double preferredScale = 1;
        bool current = false;
        bool preferred = false;
    };

    struct Monitor {
        std::string connector;
        std::string vendor;
        std::string product;
        std::string serial;
        std::vector<Mode> modes;
        std::string displayName;
        bool builtIn = false;
        Size millimeters;

        const Mode* currentMode() const;
    };

    struct LogicalMonitor {
        Point origin;
        double scale = 1;
        std::uint32_t transform = 0;
        bool primary = false;
        /// Two or more mirror each other.
        std::vector<std::string> connectors;
    };

    /// What a change must name to be taken.
    std::uint32_t serial = 0;
    std::vector<Monitor> monitors;
    std::vector<LogicalMonitor> logicalMonitors;
    /// Places are in physical pixels, not in points of each monitor's scale.
    bool physicalLayout = false;

    /// Names a monitor for as long as its connector stays; never 0.
    static DisplayID idOf(const std::string& connector);

    /// The monitors that show something, the main one first; those of a logical monitor after its first mirror it.
    std::vector<DisplayInfo> displays() const;
    /// Of a monitor, in the compositor's order; a mode's `id` counts them from 1.
    std::vector<DisplayMode> modes(DisplayID display) const;
    const Monitor* find(DisplayID display) const;

    /// The layout as it is, but with `display` in the mode of that `id`, as the compositor takes a configuration:
    /// for each logical monitor its place, scale, transform, whether it is the main one, and each monitor with the
    /// name of its mode. Absent for a display or a mode that it does not have.
    struct Assignment {
        std::string connector;
        std::string mode;
        friend bool operator==(const Assignment&, const Assignment&) = default;
    };
    struct Placement {
        Point origin;
        double scale = 1;
        std::uint32_t transform = 0;
        bool primary = false;
        std::vector<Assignment> monitors;
        friend bool operator==(const Placement&, const Placement&) = default;
    };
    std::optional<std::vector<Placement>> withMode(DisplayID display, std::uint32_t mode) const;
};

} // namespace lumivar::platform
