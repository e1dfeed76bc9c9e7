#pragma once

#include "Base/Geometry.h"

#include <cstdint>
#include <span>

namespace lumivar::platform {

/// Scales parts of a BGRX picture so that they fit seamlessly into the scaled whole. Any thread.
class PictureScaler {
public:
    PictureScaler(Size source, Size target) : source_(source), target_(target) {}

    /// The part of the target that depends on this part of the source.
    Rect affectedBy(Rect area) const;

    /// Computes these parts of the target, on all cores. The rows of both pictures have no padding.
    void scale(const std::uint8_t* source, std::uint8_t* target, std::span<const Rect> areas) const;

private:
    void scaleBand(const std::uint8_t* source, std::uint8_t* target, Rect band) const;

    Size source_;
    Size target_;
};

} // namespace lumivar::platform
