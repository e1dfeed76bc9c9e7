/*
 * Notes when each tile last arrived, separately for each kind of arrival. Both marking methods
 * adopt the geometry first, which sizes the storage that they then index.
 */
#include "LumivarReceiverKit/render/FlashMarks.h"

#include <utility>

namespace lumivar::receiver {
namespace {

constexpr std::size_t asTile = 0, asRefinement = 1, asVideo = 2;
// Lies far before the base, so a tile that never arrived does not look recent.
constexpr float never = -1000;

} // namespace

void FlashMarks::adopt(const TileGeometry& geometry) {
    // The same geometry keeps its marks; a different one clears them all.
    if (std::exchange(geometry_, geometry) != geometry)
        times_.assign(geometry.tileCount(), {never, never, never, never});
}

void FlashMarks::mark(const TileGeometry& geometry, std::span<const TileRun> runs, bool refinement, Instant now) {
    adopt(geometry);
    for (const TileRun& run : runs) {
        const std::size_t kind = run.format == TileFormat::video ? asVideo : refinement ? asRefinement : asTile;
        // With 10 tiles to a row, a run in row 2 from tile 3 with a count of 4 marks indices 23 to
        // 26.
        for (Times& tile : std::span(times_).subspan(run.row * geometry.tilesX() + run.first, run.count))
            tile[kind] = secondsAt(now);
    }
}

void FlashMarks::markVideo(const TileSet& tiles, Instant now) {
    adopt(tiles.geometry());
    for (const std::uint32_t tile : tiles.indices())
        times_[tile][asVideo] = secondsAt(now);
}

std::span<const FlashMarks::Times> FlashMarks::times(const TileGeometry& geometry) const {
    return geometry == geometry_ ? times_ : std::span<const Times>();
}

} // namespace lumivar::receiver
