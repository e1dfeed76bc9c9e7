#pragma once

#include "Base/Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lumivar::receiver {

/// Rows of 0xAARRGGBB pixels without padding, the colours premultiplied by alpha.
struct OverlayImage {
    Size size;
    std::vector<std::uint32_t> pixels;
};

/// An image that lies over the picture: the cursor, a notice, the heads-up display.
struct Overlay {
    /// Recognised by its address, so keep the pointer for as long as the pixels stay the same.
    std::shared_ptr<const OverlayImage> image;
    /// In the drawable's pixels, and free to reach beyond it. The image is stretched to fill it; at its own size it
    /// snaps to whole pixels.
    RectF frame;
    float opacity = 1;

    bool operator==(const Overlay&) const = default;
};

/// From the bottom to the top.
using Overlays = std::vector<Overlay>;

/// Those that show in a drawable of that size, with snapped frames and opacities of at most 1.
Overlays visibleOverlays(const Overlays& overlays, Size drawable);

} // namespace lumivar::receiver
