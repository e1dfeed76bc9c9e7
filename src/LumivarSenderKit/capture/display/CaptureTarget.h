#pragma once

#include "Base/Geometry.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "Platform/displays/Displays.h"

#include <optional>

namespace lumivar::sender {

struct CaptureTarget {
    platform::DisplayID displayID = 0;
    /// The stream's size.
    PixelSize size;
    /// The part of the display to stream, in its own pixels; absent for all of it.
    std::optional<Rect> crop;
    /// No display here reports a wide gamut, so this is always sRGB, which needs no conversion.
    StreamColor color = StreamColor::sRGB;

    bool operator==(const CaptureTarget&) const = default;
};

/// The part of the desktop that a stream shows, for the cursor and for input. Empty once the display is gone.
inline Rect streamedArea(const platform::Displays& displays, platform::DisplayID id, const std::optional<Rect>& crop) {
    const auto display = displays.find(id);
    if (!display) return {};
    return crop ? crop->translated(display->frame.x, display->frame.y) : display->frame;
}

} // namespace lumivar::sender
