#pragma once

#include "Base/Geometry.h"
#include "LumivarCore/wire/TileGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumivar::sender {

/// Chooses the tiles of a frame that are worth examining. Both answers are in ascending order and last until the next
/// call. Runs on its owner's queue.
class CandidateTiles {
public:
    explicit CandidateTiles(const TileGeometry& geometry) : geometry_(geometry) {}

    std::span<const std::uint32_t> all();

    /// The tiles under the rectangles, and a few more in turn, so that a change that nobody reported is still found
    /// within 64 frames.
    std::span<const std::uint32_t> under(std::span<const Rect> dirty);

private:
    TileGeometry geometry_;
    std::vector<std::uint8_t> chosen_;
    std::vector<std::uint32_t> list_;
    int refreshCursor_ = 0;
};

} // namespace lumivar::sender
