#pragma once

#include "Base/Geometry.h"
#include "Platform/dbus/Bus.h"
#include "Platform/displays/Displays.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// Mutter's arrangement of the monitors, as `org.gnome.Mutter.DisplayConfig` tells and takes it, and the displays that
/// both roles see in it: a plain value. Any thread.
struct MonitorsState {
    struct Mode {
        /// Mutter's own name for it, as "1920x1080@60.000".
        std::string id;
        Size pixels;
        double refreshRate = 0;
        double preferredScale = 1;
        bool current = false;
        bool preferred = false;

        friend bool operator==(const Mode&, const Mode&) = default;
    };

    struct Monitor {
        std::string connector;
        std::string vendor;
        std::string product;
        std::string serial;
        std::string displayName;
        bool builtIn = false;
        /// Empty when unknown.
        Size millimeters;
        std::vector<Mode> modes;

        const Mode* currentMode() const;
        friend bool operator==(const Monitor&, const Monitor&) = default;
    };

    /// A region of the desktop; several monitors in one show the same picture.
    struct LogicalMonitor {
        Point origin;
        double scale = 1;
        std::uint32_t transform = 0;
        bool primary = false;
        std::vector<std::string> connectors;

        friend bool operator==(const LogicalMonitor&, const LogicalMonitor&) = default;
    };

    /// What a change must name to be taken.
    std::uint32_t serial = 0;
    std::vector<Monitor> monitors;
    std::vector<LogicalMonitor> logicalMonitors;
    /// Positions and sizes count logical pixels (size divided by the scale) rather than the monitors' own.
    bool logicalLayout = false;

    const Monitor* monitor(const std::string& connector) const;
    const LogicalMonitor* logicalMonitorOf(const std::string& connector) const;
    /// Its place on the desktop, in the desktop's coordinates, which are also those that its programs see.
    std::optional<Rect> frameOf(const std::string& connector) const;

    /// Names a monitor for as long as its connector stays, also across restarts; never 0.
    static DisplayID idOf(const std::string& connector);
    /// The connector of a monitor that shows something.
    std::optional<std::string> connectorOf(DisplayID display) const;
    /// The monitors that show something, the main one first; the later ones of a region mirror its first.
    std::vector<DisplayInfo> displays() const;
    /// Of a monitor, in Mutter's order, so that a mode's `id` is its place counted from 1.
    std::vector<DisplayMode> modes(const std::string& connector) const;

    /// Changes, each a pure edit that keeps the desktop without gaps; they throw `DisplayError` for what Mutter would
    /// refuse.
    void setMode(const std::string& connector, std::size_t mode);
    /// Moves the monitor, alone, to the right of all others and level with its neighbour.
    void placeAtRight(const std::string& connector);
    /// Makes the monitor show `master`'s picture, in a mode of the same size.
    void mirror(const std::string& connector, const std::string& master);
    void setPrimary(const std::string& connector);

    /// Reads an answer to `GetCurrentState`. Throws `BusError`.
    static MonitorsState read(BusMessage& answer);
    /// Writes the arguments of `ApplyMonitorsConfig` that make the desktop so, for this session only.
    void writeConfig(BusMessage& call) const;

    friend bool operator==(const MonitorsState&, const MonitorsState&) = default;
};

} // namespace lumivar::platform
