#pragma once

#include <cstdint>

namespace lumivar::sender {

/// What a stream has sent since somebody last took the counters.
struct FrameCounters {
    /// The payloads of tile and video frames.
    std::int64_t bytes = 0;
    /// Block data before it was packed, and the tile frames that it became.
    std::int64_t rawTileBytes = 0;
    std::int64_t tileWireBytes = 0;
    /// Summed over the frames: their changed tiles, and all their tiles.
    std::int64_t dirtyTiles = 0;
    std::int64_t totalTiles = 0;
    /// Summed over the frames: from the start of encoding until the connection had them.
    double encodeMs = 0;
    /// Summed over the same frames: reading them from the screen and then waiting for the encoder, both before that,
    /// and packing them, within it.
    double captureMs = 0;
    double waitMs = 0;
    double packMs = 0;
    /// Refinements are not frames here, nor in the three sums above.
    std::int64_t encodedFrames = 0;
    /// As of the last frame sent.
    std::int64_t lossyTiles = 0;
};

/// The video layer's bits a second.
struct VideoBitrates {
    std::int64_t now = 0;
    std::int64_t start = 0;

    bool operator==(const VideoBitrates&) const = default;
};

} // namespace lumivar::sender
