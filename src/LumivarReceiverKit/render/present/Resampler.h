#pragma once

#include "LumivarReceiverKit/render/PixelView.h"

#include <array>
#include <vector>

namespace lumivar::receiver {

/// Scales pixels on the CPU with the filters of the shaders, one direction after the other. One thread.
class Resampler {
public:
    enum class Filter { bilinear, catmullRom };

    /// For `area` of a drawable in which an image of size `source` is stretched over `frame`. The area is not empty.
    Resampler(Size source, RectF frame, Rect area, Filter filter);

    /// The part of the image that the area is made of.
    Rect sourceArea() const;
    /// `source` begins at the origin of `sourceArea`, and `target` at that of the area.
    void run(ConstPixelView source, PixelView target) const;

    /// The four texels that make one pixel, along one axis.
    struct Taps {
        std::array<int, 4> texels;
        std::array<float, 4> weights;
    };

private:
    std::vector<Taps> columns_;
    std::vector<Taps> rows_;
};

} // namespace lumivar::receiver
