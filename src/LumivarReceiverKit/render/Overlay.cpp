/*
 * Copies the overlays that can be seen, in their order, and adjusts only the copies.
 */
#include "LumivarReceiverKit/render/Overlay.h"

#include <cmath>

namespace lumivar::receiver {

Overlays visibleOverlays(const Overlays& overlays, Size drawable) {
    // More than any GPU's viewport takes. A cursor's size follows from a peer's numbers.
    constexpr double maxEdge = 16384;
    const RectF bounds{0, 0, double(drawable.width), double(drawable.height)};

    Overlays visible;
    for (Overlay overlay : overlays) {
        // Written as a negation so that an opacity of NaN is dropped too.
        if (!overlay.image || overlay.image->size.empty() || !(overlay.opacity > 0)) continue;
        RectF& frame = overlay.frame;
        const Size size = overlay.image->size;
        // A 32 by 32 image in a frame 32.4 wide and high at x 10.6 moves to x 11 at its own size;
        // a frame 32.5 wide stays stretched.
        if (std::abs(frame.width - size.width) < 0.5 && std::abs(frame.height - size.height) < 0.5)
            frame = {std::round(frame.x), std::round(frame.y), double(size.width), double(size.height)};
        if (frame.width > maxEdge || frame.height > maxEdge || frame.intersected(bounds).empty()) continue;
        overlay.opacity = std::min(overlay.opacity, 1.0f);
        visible.push_back(std::move(overlay));
    }
    return visible;
}

} // namespace lumivar::receiver
