#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"

#include <cstddef>
#include <cstdint>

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
};

} // namespace lumivar
