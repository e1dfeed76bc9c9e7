#pragma once

#include "Base/Geometry.h"
#include "LumivarCore/wire/PixelSize.h"
#include "Platform/displays/Displays.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::sender {

using ModeInfo = platform::DisplayMode;

/// `what` is the text for the user.
class VirtualDisplayError : public std::runtime_error {
public:
    enum class Kind { create, settings, mode, unavailable };

    explicit VirtualDisplayError(Kind kind);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

/// A display that is part of this computer's desktop for as long as the object lives. Main queue.
class VirtualDisplay {
public:
    struct Settings {
        std::string name;
        PixelSize streamPixels;
        /// Two pixels to a point.
        bool hiDPI = false;
        /// The desktop sizes that it offers, in points.
        std::vector<PixelSize> modes;
        PixelSize millimeters;
        double refresh = 60;
        bool wideColor = false;
    };

    /// The display, or why there is none.
    using Added =
        std::function<void(std::shared_ptr<VirtualDisplay> display, std::optional<VirtualDisplayError> error)>;
    /// Adds a display and hands it to `done` once the desktop shows it, which may be before this returns. One that
    /// arrives for an owner that has gone meanwhile goes again with the object that the owner's guard drops.
    static void add(platform::Displays& displays, Settings settings, Added done);

    /// Takes over a display that `add` made.
    VirtualDisplay(platform::Displays& displays, Settings settings, platform::DisplayID display);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    static bool isAvailable(const platform::Displays& displays) { return displays.canAddVirtual(); }
    /// Among the modes of that size in points: the fastest with the expected pixels, else the one with the most pixels.
    static std::optional<std::size_t> pickMode(const std::vector<ModeInfo>& modes, PixelSize points, bool hiDPI);
    static PixelSize roundedPixels(double width, double height, double scale);

    platform::DisplayID displayID() const { return displayID_; }
    PixelSize streamPixels() const { return settings_.streamPixels; }
    bool hiDPI() const { return settings_.hiDPI; }
    bool wideColor() const { return settings_.wideColor; }
    /// An X display cannot be given primaries.
    bool p3Primaries() const { return false; }

    /// Its place on the desktop, in pixels. Empty while the user has it switched off.
    Rect bounds() const;
    std::optional<PixelSize> points() const;

    /// Whether the display has that size afterwards, told once the desktop shows it or has refused it, which may be
    /// before this returns. Nothing is told once the display has gone.
    using Switched = std::function<void(bool shown)>;
    void setMode(PixelSize points, Switched done);

private:
    platform::Displays& displays_;
    const Settings settings_;
    const platform::DisplayID displayID_;
};

} // namespace lumivar::sender
