#pragma once

#include "LumivarCore/wire/BC7.h"

#include <algorithm>

namespace lumivar {

/// A picture's grid of square tiles, numbered row by row. Those at the right and bottom edges may be cut short.
struct TileGeometry {
    /// Both ends of a stream use tiles of 64 by 64 pixels.
    static constexpr int streamTileBlocks = 16;

    int width = 0;
    int height = 0;
    /// The side of a tile, in blocks of 4 by 4 pixels.
    int tileBlocks = streamTileBlocks;

    bool operator==(const TileGeometry&) const = default;

    constexpr int tilePixels() const { return 4 * tileBlocks; }
    constexpr int blocksX() const { return (width + 3) / 4; }
    constexpr int blocksY() const { return (height + 3) / 4; }
    constexpr int tilesX() const { return (width + tilePixels() - 1) / tilePixels(); }
    constexpr int tilesY() const { return (height + tilePixels() - 1) / tilePixels(); }
    constexpr int tileCount() const { return tilesX() * tilesY(); }
    /// The picture's rows down to the bottom of that tile: those that must be in before it can be read.
    constexpr int bottomOf(int tile) const { return std::min((tile / tilesX() + 1) * tilePixels(), height); }

    /// One whole tile in BC7.
    constexpr int tileBytes() const { return tileBlocks * tileBlocks * BC7::blockBytes; }
};

} // namespace lumivar
