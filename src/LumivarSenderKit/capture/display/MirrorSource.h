#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "Platform/displays/Displays.h"

#include <optional>

namespace lumivar::sender {

/// The physical display that a mirroring session streams.
struct MirrorSource {
    platform::DisplayID displayID = 0;
    PixelSize pixels;
    /// Pixels to a point.
    double scale = 1;

    /// None while the desktop has no main display with a picture.
    static std::optional<MirrorSource> mainDisplay(const platform::Displays& displays) {
        const auto main = displays.main();
        if (!main || main->frame.empty()) return std::nullopt;
        return MirrorSource{main->id, {main->frame.width, main->frame.height}, static_cast<double>(main->mode.scale)};
    }

    bool operator==(const MirrorSource&) const = default;
};

} // namespace lumivar::sender
