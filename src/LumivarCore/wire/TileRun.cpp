/*
 * Joins per-tile marks into runs and measures a run in blocks, bytes and pixels. The other sizes
 * build on `blocks`, which cuts a run short at the picture's edges.
 */
#include "LumivarCore/wire/TileRun.h"

#include <algorithm>

namespace lumivar {

std::vector<TileRun> TileRun::runs(std::span<const std::uint32_t> marks, const TileGeometry& geometry) {
    const int columns = geometry.tilesX();
    std::vector<TileRun> runs;
    for (int row = 0; row < geometry.tilesY(); ++row) {
        const auto line = marks.subspan(row * columns, columns);
        // Whole marks are compared, though only the low byte picks the format: 0x101 and 0x001 ask
        // for the same format but end up in separate runs.
        for (int first = 0, end = 0; first < columns; first = end) {
            while (end < columns && line[end] == line[first])
                ++end;
            // Mark 0 becomes -1, which is no format, so those tiles yield no run.
            const auto format = fromRawValue<TileFormat>(static_cast<int>(line[first] & 0xff) - 1);
            if (format) runs.push_back({row, first, end - first, *format});
        }
    }
    // Stable, so runs of one format stay in order from top to bottom and left to right.
    std::ranges::stable_sort(runs, {}, &TileRun::format);
    return runs;
}

TileRun::Extent TileRun::blocks(const TileGeometry& geometry) const {
    const int side = geometry.tileBlocks;
    // A picture 1000 pixels wide has 250 blocks; with tiles of 16 blocks, its last tile, 15, gets
    // min(250 - 240, 16) = 10.
    return {std::min(geometry.blocksX() - first * side, count * side), std::min(geometry.blocksY() - row * side, side)};
}

std::size_t TileRun::blockCount(const TileGeometry& geometry) const {
    const auto [width, height] = blocks(geometry);
    return static_cast<std::size_t>(width) * height;
}

std::size_t TileRun::bytes(const TileGeometry& geometry) const {
    return blockCount(geometry) * blockBytes(format);
}

TileRun::Origin TileRun::origin(const TileGeometry& geometry) const {
    return {first * geometry.tilePixels(), row * geometry.tilePixels()};
}

TileRun::Extent TileRun::size(const TileGeometry& geometry) const {
    const auto [width, height] = blocks(geometry);
    return {width * 4, height * 4};
}

} // namespace lumivar
