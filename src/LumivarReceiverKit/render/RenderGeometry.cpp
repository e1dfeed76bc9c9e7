/*
 * Fits a picture into an area and turns fractional rectangles into whole pixels, either by pixel
 * centres or outwards.
 */
#include "LumivarReceiverKit/render/RenderGeometry.h"

#include "Base/Saturate.h"

#include <cmath>

namespace lumivar::receiver::RenderGeometry {

RectF aspectFit(SizeF content, RectF in) {
    // Also keeps the division below from meeting a zero size.
    if (content.empty() || in.empty()) return in;
    const double scale = std::min(in.width / content.width, in.height / content.height);
    // Enlarging by under one percent would only blur, so the content keeps its size: 1910 by 1080
    // in 1920 by 1090 lands at 5, 5.
    if (scale >= 1 && scale < 1.01)
        return {std::floor(in.x + (in.width - content.width) / 2), std::floor(in.y + (in.height - content.height) / 2),
                content.width, content.height};
    const SizeF size{scale * content.width, scale * content.height};
    return {in.x + (in.width - size.width) / 2, in.y + (in.height - size.height) / 2, size.width, size.height};
}

Rect pixelsCovered(RectF rect) {
    // Gives the first pixel whose centre is not before the edge: 0.6 to 2.4 covers only pixel 1.
    // Rectangles that share an edge neither overlap nor leave a gap.
    const auto firstFrom = [](double edge) { return saturate<int>(std::ceil(edge - 0.5)); };
    return Rect::between(firstFrom(rect.x), firstFrom(rect.y), firstFrom(rect.right()), firstFrom(rect.bottom()));
}

Rect pixelsTouched(RectF rect, Size bounds) {
    // Here 0.6 to 2.4 touches pixels 0 to 2. A rectangle wholly outside the bounds collapses to an
    // empty one at their edge.
    const auto within = [](double value, int limit) { return std::clamp(saturate<int>(value), 0, limit); };
    return Rect::between(within(std::floor(rect.x), bounds.width), within(std::floor(rect.y), bounds.height),
                         within(std::ceil(rect.right()), bounds.width),
                         within(std::ceil(rect.bottom()), bounds.height));
}

} // namespace lumivar::receiver::RenderGeometry
