#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lumivar {

/// An opaque picture, four bytes a pixel, top row first. Copies share the pixels, which stay as they are for as long as
/// any copy lives. The bits that are not colour hold anything, and must not be read as alpha.
struct PixelBuffer {
    enum class Format { bgra8, bgr10a2 };

    static constexpr std::size_t bytesPerPixel = 4;

    Bytes pixels;
    Size size;
    std::size_t bytesPerRow = 0;
    Format format = Format::bgra8;

    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * bytesPerRow; }

    /// A new picture whose pixels `color(x, y)` gives as 0xRRGGBB, asked row by row.
    template <class Color>
    static PixelBuffer paint(Size size, Color color) {
        const std::size_t bytesPerRow = static_cast<std::size_t>(size.width) * bytesPerPixel;
        std::vector<std::uint8_t> bytes(bytesPerRow * static_cast<std::size_t>(size.height));
        std::uint8_t* place = bytes.data();
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x, place += bytesPerPixel) {
                const std::uint32_t pixel = color(x, y);
                std::memcpy(place, &pixel, bytesPerPixel);
            }
        }
        return {std::move(bytes), size, bytesPerRow};
    }
};

} // namespace lumivar
