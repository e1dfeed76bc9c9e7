#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "Platform/displays/DisplayInfo.h"

namespace lumivar::sender {

/// The physical display that a mirroring session streams.
struct MirrorSource {
    platform::DisplayID displayID = 0;
    PixelSize pixels;
    /// Pixels to a point.
    double scale = 1;

    bool operator==(const MirrorSource&) const = default;
};

} // namespace lumivar::sender
