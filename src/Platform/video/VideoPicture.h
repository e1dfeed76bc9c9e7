#pragma once

#include "Base/Geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumivar::platform {

/// An immutable Y'CbCr 4:2:0 picture in video range. Copies share the samples.
struct VideoPicture {
    struct Plane {
        const std::uint8_t* data = nullptr;
        std::size_t bytesPerRow = 0;
        Size size;
    };

    /// Luma, Cb, Cr.
    std::array<Plane, 3> planes;
    /// A sample is then the low ten bits of a 16-bit word; otherwise it is a byte.
    bool tenBit = false;
    /// Keeps the samples alive.
    std::shared_ptr<const void> owner;

    Size size() const { return planes[0].size; }
    std::size_t bytesPerSample() const { return tenBit ? 2 : 1; }
};

} // namespace lumivar::platform
