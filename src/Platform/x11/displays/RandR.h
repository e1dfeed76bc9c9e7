#pragma once

#include "Platform/displays/Edid.h"
#include "Platform/displays/Layout.h"
#include "Platform/x11/X11Connection.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// A connector of the graphics card, whether or not anything is shown on it.
struct Output {
    DisplayID id = 0;
    std::string name;
    bool connected = false;
    std::optional<Edid> edid;
    Size millimeters;
    /// Upright as the display stands, at a scale of 1.
    std::vector<DisplayMode> modes;
    /// Absent while it is switched off.
    std::optional<Placement> placement;
    /// A CRTC that could drive it and drives nothing yet, or 0.
    std::uint32_t freeCrtc = 0;

    bool builtIn() const;
    /// It exists only in the driver, so it takes any mode and no monitor can ever claim it.
    bool isSoftware() const;
};

/// The X server's RandR extension in plain values. A display is an output, or a monitor that has none. It lives on its
/// connection's queue; changes throw `X11Error`.
class RandR {
public:
    explicit RandR(X11Connection& connection) : connection_(connection) {}

    static DisplayID idOfMonitor(std::uint32_t atom) { return atom | monitorBit; }
    static bool isMonitor(DisplayID id) { return id & monitorBit; }

    /// Monitors came with version 1.5.
    bool isSupported() const;
    /// From now on the connection gets an event whenever the layout may have changed.
    void watch();
    bool announcesChange(int eventType) const;

    std::vector<Output> outputs() const;
    DisplayID primary() const;
    std::optional<Rect> frameOf(DisplayID id) const;
    Size largestScreen() const;

    /// A mode lasts until it is destroyed, even beyond the connection.
    std::uint32_t createMode(const std::string& name, Size size, double refreshRate);
    void offerMode(DisplayID output, std::uint32_t mode);
    /// Neither of these throws.
    void withdrawMode(DisplayID output, std::uint32_t mode);
    void destroyMode(std::uint32_t mode);

private:
    /// The protocol keeps the top three bits of its identifiers clear.
    static constexpr DisplayID monitorBit = 0x8000'0000;

    X11Connection& connection_;
};

} // namespace lumivar::platform
