#pragma once

#include "Base/PixelBuffer.h"
#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarSenderKit/capture/kernels/BlockCoder.h"

#include <cstdint>

namespace lumivar::sender {

/// The part of the picture that one tile covers.
class TileArea {
public:
    static constexpr int strips = TileGeometry::streamTileBlocks;

    TileArea(const TileGeometry& geometry, std::uint32_t tile);

    /// The blocks that exist: fewer at the picture's right and bottom edges.
    Size blocks() const { return blocks_; }

    /// Reads one row of blocks. Beyond the picture its last pixels repeat, and ten-bit colours become eight-bit ones
    /// by a fixed ordered dither.
    void read(const PixelBuffer& frame, int row, PixelStrip& strip) const;

private:
    Point origin_;
    Size blocks_;
};

/// A tile's 64 by 64 pixels.
struct TilePixels {
    PixelStrip strips[TileArea::strips];
};

} // namespace lumivar::sender
