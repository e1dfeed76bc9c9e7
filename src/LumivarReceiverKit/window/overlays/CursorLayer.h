#pragma once

#include "LumivarCore/wire/CursorWire.h"
#include "LumivarReceiverKit/render/Overlay.h"

#include <optional>

namespace lumivar::receiver {

/// The sender's cursor, which travels apart from the picture so that it moves without waiting for a frame. Main queue.
class CursorLayer {
public:
    /// In pixels, for the image and for the size that the sender claims for it.
    static constexpr int longestSide = 1024;

    CursorPosition position;
    /// Hidden whatever the sender says, while the picture is coming or going.
    bool suppressed = true;

    /// An image that is too large, or no PNG, leaves the cursor invisible until the next.
    void setImage(const CursorImage& image);
    /// `picture` is where the stream is drawn, in pixels; `streamWidth` is its own width.
    std::optional<Overlay> overlay(RectF picture, double streamWidth) const;

private:
    std::shared_ptr<const OverlayImage> image_;
    /// In the stream's pixels, from the hot spot.
    Rect bounds_;
};

} // namespace lumivar::receiver
