/*
 * Does the pixel size arithmetic that has to stay defined for any numbers a peer sends.
 */
#include "LumivarCore/wire/PixelSize.h"

#include <limits>

namespace lumivar {

std::int64_t PixelSize::pixelCount() const {
    using Limits = std::numeric_limits<std::int64_t>;
    std::int64_t count = 0;
    if (!__builtin_mul_overflow(width, height, &count)) return count;
    // The sign of the true product picks the limit: two negative sides overflow upwards, mixed
    // signs downwards.
    return (width < 0) == (height < 0) ? Limits::max() : Limits::min();
}

bool PixelSize::isWithin(PixelSize least, PixelSize most) const {
    return width >= least.width && width <= most.width && height >= least.height && height <= most.height;
}

} // namespace lumivar
