#pragma once

#include "Base/Geometry.h"

namespace lumivar::receiver {

/// The inside of the stream window. Everything in it is placed in points, from its top left corner.
struct ViewLayout {
    Size pixels;
    /// Pixels to a point.
    double scale = 1;

    SizeF points() const { return {pixels.width / scale, pixels.height / scale}; }
    RectF toPixels(RectF rect) const { return scaled(rect, scale); }
    RectF toPoints(RectF rect) const { return scaled(rect, 1 / scale); }

    bool operator==(const ViewLayout&) const = default;

private:
    static RectF scaled(RectF rect, double factor) {
        return {rect.x * factor, rect.y * factor, rect.width * factor, rect.height * factor};
    }
};

} // namespace lumivar::receiver
