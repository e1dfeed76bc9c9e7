#pragma once

#include "Base/Geometry.h"
#include "Base/Saturate.h"
#include "LumivarCore/wire/Record.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace lumivar {

/// A size in pixels, points or millimetres, as the field that holds it says. One from a peer may hold any numbers.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    LUMIVAR_RECORD(PixelSize, width, height);
    auto operator<=>(const PixelSize&) const = default;

    /// Saturates where the product does not fit.
    std::int64_t pixelCount() const;

    /// In both dimensions, bounds included.
    bool isWithin(PixelSize least, PixelSize most) const;
};

constexpr Size toSize(PixelSize size) {
    return {saturate<int>(size.width), saturate<int>(size.height)};
}

constexpr PixelSize toPixelSize(Size size) {
    return {size.width, size.height};
}

/// The largest panel and the largest picture that a peer may announce.
inline constexpr PixelSize maxPicture{7680, 4320};

} // namespace lumivar

template <>
struct std::hash<lumivar::PixelSize> {
    std::size_t operator()(const lumivar::PixelSize& size) const noexcept {
        return static_cast<std::size_t>(size.width) << 32 ^ static_cast<std::size_t>(size.height);
    }
};
