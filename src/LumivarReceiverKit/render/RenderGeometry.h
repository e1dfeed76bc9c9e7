#pragma once

#include "Base/Geometry.h"

namespace lumivar::receiver::RenderGeometry {

/// The largest centred rectangle of the content's shape. Content that would grow by less than 1 % stays at its own
/// size, on whole pixels: sharp text is worth more than the few pixels of border.
RectF aspectFit(SizeF content, RectF in);

/// The pixels whose centre lies inside, which are those that a GPU draws.
Rect pixelsCovered(RectF rect);

/// The pixels of `bounds` that the rectangle touches.
Rect pixelsTouched(RectF rect, Size bounds);

} // namespace lumivar::receiver::RenderGeometry
