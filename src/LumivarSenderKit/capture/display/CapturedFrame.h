#pragma once

#include "Base/Clock.h"
#include "Base/Geometry.h"
#include "Base/PictureArrival.h"
#include "Base/PixelBuffer.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumivar::sender {

struct CapturedFrame {
    /// A capture has only a few of these, and pauses while all are held.
    PixelBuffer pixelBuffer;
    /// What changed since the frame before, in the buffer's pixels. Absent: everything. Empty: nothing.
    std::optional<std::vector<Rect>> dirty;
    /// How long reading its pixels from the screen took.
    Duration reading{};
    /// When that reading ended, on the system clock; zero when unknown.
    Instant read{};
    /// For a frame handed on while it is read: how far that has come. Its pixels under `dirty` may be read only once
    /// their rows are in, the rest at once, and the two figures above are then its, once it is whole.
    std::shared_ptr<const PictureArrival> arrival;
};

} // namespace lumivar::sender
