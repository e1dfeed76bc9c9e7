#pragma once

#include "Base/Geometry.h"
#include "Base/WorkerPool.h"

#include <cstddef>
#include <cstdint>

namespace lumivar::receiver {

constexpr std::uint32_t opaqueBlack = 0xff000000;

/// Rows of 0xAARRGGBB pixels in somebody else's memory.
template <class Pixel>
struct BasicPixelView {
    Pixel* pixels = nullptr;
    /// In pixels.
    std::ptrdiff_t stride = 0;

    Pixel* row(int y) const { return pixels + y * stride; }
    /// The same memory, with that point as its origin.
    BasicPixelView from(Point origin) const { return {row(origin.y) + origin.x, stride}; }

    void fill(Rect area, std::uint32_t pixel) const {
        for (int y = area.y; y < area.bottom(); ++y)
            std::fill_n(row(y) + area.x, area.width, pixel);
    }

    void copy(Size size, BasicPixelView<std::uint32_t> target) const {
        for (int y = 0; y < size.height; ++y)
            std::copy_n(row(y), size.width, target.row(y));
    }
};

using PixelView = BasicPixelView<std::uint32_t>;
using ConstPixelView = BasicPixelView<const std::uint32_t>;

constexpr std::size_t pixelCount(Size size) {
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
}

/// Calls `body` for each index below `count`, which together copy or decode that many pixels: on all cores, unless
/// waking them would take longer than the work.
inline void forEachPiece(std::size_t count, std::size_t pixels, const std::function<void(std::size_t)>& body) {
    constexpr std::size_t worthSharing = 256 << 10;
    if (pixels >= worthSharing) return WorkerPool::shared().forEach(count, body);
    for (std::size_t index = 0; index < count; ++index)
        body(index);
}

} // namespace lumivar::receiver
