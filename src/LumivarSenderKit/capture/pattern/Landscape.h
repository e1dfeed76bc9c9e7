#pragma once

#include "Base/Geometry.h"
#include "LumivarSenderKit/capture/pattern/Scanline.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lumivar::sender {

/// The test pattern's video: a sunset with drifting clouds and three ridges that pass at different speeds. `draw` may
/// run on several threads at once.
class Landscape {
public:
    /// `area` lies inside the picture.
    explicit Landscape(Rect area);

    /// `frame` seeds the grain.
    void setTime(float seconds, std::uint32_t frame);
    /// For a row of the area; `coverage` says for each of its pixels how much of it lies inside the window.
    void draw(int y, std::span<const float> coverage, Scanline& line) const;

private:
    Rect area_;
    /// Each row twice over, so that any shift of it is in one piece.
    std::vector<std::uint8_t> clouds_;
    int cloudShift_ = 0;
    /// The top of each ridge, column by column, the furthest first.
    std::array<std::vector<float>, 3> ridges_;
    std::uint32_t frame_ = 0;
};

} // namespace lumivar::sender
