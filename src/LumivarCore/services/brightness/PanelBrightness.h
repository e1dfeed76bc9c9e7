#pragma once

#include "Platform/backlight/Backlight.h"
#include "Platform/displays/DisplayInfo.h"

#include <optional>

namespace lumivar {

/// The brightness of a display, as a level from 0 to 1. Only the built-in panel has one that can be reached. Reading
/// works on any thread, setting on the main queue.
class PanelBrightness {
public:
    struct Reading {
        double level = 0;
        /// The share of the panel's peak luminance.
        double linear = 0;
    };

    explicit PanelBrightness(platform::Backlight& backlight) : backlight_(backlight) {}

    std::optional<double> level(const platform::DisplayInfo& display) const;
    std::optional<Reading> builtIn() const;

    void set(double level, const platform::DisplayInfo& display);
    void set(double nits, double peak, const platform::DisplayInfo& display) { set(nits / peak, display); }
    /// A level outside 0...1 is clamped, and one that is no number counts as 0.
    void setBuiltIn(double level);

    /// Linux knows no panel's luminance, rated or measured, so two panels follow each other by level.
    static std::optional<double> builtInPeakNits() { return std::nullopt; }

private:
    platform::Backlight& backlight_;
};

} // namespace lumivar
