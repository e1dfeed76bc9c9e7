#pragma once

#include "Base/Geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumivar::sender {

/// A picture to lay over another: 0xAARRGGBB with premultiplied alpha, top row first.
struct Sprite {
    Size size;
    std::vector<std::uint32_t> pixels;

    /// Empty above and below the picture.
    std::span<const std::uint32_t> row(int y) const {
        if (y < 0 || y >= size.height) return {};
        return std::span(pixels).subspan(std::size_t(y) * size.width, size.width);
    }
};

} // namespace lumivar::sender
