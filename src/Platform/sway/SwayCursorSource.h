#pragma once

#include "Platform/screen/CursorSource.h"

namespace lumivar::platform {

/// sway tells no client where the pointer is or how it looks, so its screen copy draws the cursor into the picture,
/// and nothing is sent of it apart. Main queue.
class SwayCursorSource final : public CursorSource {
public:
    std::optional<Point> location() override { return std::nullopt; }
    std::uint64_t seed() override { return 0; }
    std::optional<CursorPicture> picture() override { return std::nullopt; }
};

} // namespace lumivar::platform
