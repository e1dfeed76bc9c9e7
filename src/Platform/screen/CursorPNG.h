#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace lumivar::platform {

/// A cursor's pixels as PNG, from straight (not premultiplied) RGBA, four bytes a pixel without padding.
std::optional<Bytes> encodeCursorPNG(Size size, const std::vector<std::uint8_t>& rgba);

/// Straight alpha from premultiplied: what a compositor hands out is premultiplied, and PNG is not.
std::uint8_t unpremultiplied(unsigned channel, unsigned alpha);

} // namespace lumivar::platform
