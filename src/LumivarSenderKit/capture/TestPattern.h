#pragma once

#include "Base/PixelBuffer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// The frames that the quality test streams in place of a display. The same arguments always give the same pixels.
/// Runs on its owner's queue.
class TestPattern {
public:
    enum class Motion {
        /// Every pixel changes in every frame.
        full,
        /// A counter, a ladder, a scrolling document and a playing video change; the rest stands still.
        typical,
    };

    struct Stage {
        std::string caption;
        double frameRate = 60;
        Motion motion = Motion::full;

        bool operator==(const Stage&) const = default;
    };

    virtual ~TestPattern() = default;

    /// None after a failure, and while four earlier frames are still held.
    virtual std::optional<PixelBuffer> render(Size size, std::int64_t frame, const Stage& stage) = 0;

    /// All that differs between two frames of the stage; none for the whole frame.
    virtual std::optional<std::vector<Rect>> changedRects(Size size, const Stage& stage) = 0;
};

} // namespace lumivar::sender
