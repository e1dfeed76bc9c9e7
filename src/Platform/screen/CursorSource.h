#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"

#include <cstdint>
#include <functional>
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

    /// Calls `onChange` once, later on the main queue, when the pointer next moves or its picture changes, and returns
    /// true; returns false where the desktop tells neither, so that the caller goes on asking. A second call replaces
    /// the first. A program that warps the pointer moves it untold, so a caller still looks now and then.
    virtual bool awaitChange(std::function<void()> /*onChange*/) { return false; }
    /// The call that `awaitChange` was given is never made.
    virtual void stopAwaiting() {}
};

} // namespace lumivar::platform
