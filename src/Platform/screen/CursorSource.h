#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"

#include <cstdint>
#include <optional>

namespace lumivar::platform {

/// In pixels.
struct CursorPicture {
    Size size;
    Point hotSpot;
    Bytes png;

    friend bool operator==(const CursorPicture&, const CursorPicture&) = default;
};

/// Where the cursor is and what it looks like. Main queue.
class CursorSource {
public:
    virtual ~CursorSource() = default;

    /// On the desktop.
    virtual std::optional<Point> location() = 0;
    /// A number that changes whenever the picture may have, and costs far less to ask for.
    virtual std::uint64_t seed() = 0;
    virtual std::optional<CursorPicture> picture() = 0;
};

} // namespace lumivar::platform
