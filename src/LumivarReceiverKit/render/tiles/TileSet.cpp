/*
 * Keeps one byte per tile, 0 or 1, row after row, so that a tile's index is its row times
 * `tilesX()` plus its column. Inserting, erasing and clearing work on those bytes directly, while
 * `rects` and `widened` go through `forEachRun`, which searches for exactly 0 and 1. `rectOf`
 * turns tiles into pixels.
 */
#include "LumivarReceiverKit/render/tiles/TileSet.h"

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {
namespace {

/// Calls `visit` with each longest run of members, row by row.
template <class Visit>
void forEachRun(ByteSpan members, const TileGeometry& geometry, Visit visit) {
    const int columns = geometry.tilesX();
    for (int row = 0; row < geometry.tilesY(); ++row) {
        // Each row is searched by itself, so a run stops at the row's end even when the next row
        // begins with a member. A row of 0 1 1 0 1 gives first 1, count 2 and then first 4, count
        // 1.
        const auto begin = members.begin() + row * columns;
        const auto end = begin + columns;
        for (auto first = std::find(begin, end, 1); first != end;) {
            const auto last = std::find(first, end, 0);
            visit(TileRun{row, static_cast<int>(first - begin), static_cast<int>(last - first)});
            first = std::find(last, end, 1);
        }
    }
}

} // namespace

TileSet TileSet::all(const TileGeometry& geometry) {
    TileSet set(geometry);
    std::ranges::fill(set.members_, 1);
    return set;
}

bool TileSet::empty() const {
    return std::ranges::find(members_, 1) == members_.end();
}

std::vector<std::uint32_t> TileSet::indices() const {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t tile = 0; tile < members_.size(); ++tile)
        if (members_[tile]) indices.push_back(tile);
    return indices;
}

std::vector<Rect> TileSet::rects() const {
    std::vector<Rect> rects;
    // For each column, the newest rectangle that begins there: the only one that a run could continue.
    std::vector<std::size_t> newest(geometry_.tilesX(), SIZE_MAX);
    forEachRun(members_, geometry_, [&](const TileRun& run) {
        const Rect rect = rectOf(run, geometry_);
        std::size_t& above = newest[run.first];
        // SIZE_MAX fails the first test, so a column without a rectangle starts one. Equal runs in
        // rows 2 and 3 become one rectangle two tiles high; a skipped row or another width starts
        // a new one.
        if (above < rects.size() && rects[above].bottom() == rect.y && rects[above].width == rect.width) {
            rects[above].height += rect.height;
        } else {
            above = rects.size();
            rects.push_back(rect);
        }
    });
    return rects;
}

void TileSet::set(const TileRun& run, bool member) {
    // The run must lie within one row of the geometry, since the fill goes by its numbers alone.
    std::fill_n(members_.begin() + run.row * geometry_.tilesX() + run.first, run.count, member);
}

void TileSet::insert(std::span<const TileRun> runs) {
    for (const TileRun& run : runs)
        set(run, true);
}

void TileSet::insert(const TileSet& other) {
    std::ranges::transform(members_, other.members_, members_.begin(), std::bit_or());
}

void TileSet::erase(const TileSet& other) {
    // Greater-than serves as set difference: 1 > 0 keeps a member, 1 > 1 drops it, and 0 > 1 stays
    // 0.
    std::ranges::transform(members_, other.members_, members_.begin(), std::greater());
}

void TileSet::clear() {
    std::ranges::fill(members_, 0);
}

TileSet TileSet::widened(float pixels) const {
    // Rounded up to whole tiles: 20 pixels with tiles of 16 make a margin of 2.
    const int margin = static_cast<int>(std::ceil(pixels / static_cast<float>(geometry_.tilePixels())));
    // A second set takes the result, so that tiles just added are not widened in turn.
    TileSet wide(geometry_);
    forEachRun(members_, geometry_, [&](const TileRun& run) {
        const int first = std::max(run.first - margin, 0);
        const int end = std::min(run.first + run.count + margin, geometry_.tilesX());
        for (int row = std::max(run.row - margin, 0); row <= std::min(run.row + margin, geometry_.tilesY() - 1); ++row)
            wide.set(TileRun{row, first, end - first}, true);
    });
    return wide;
}

Rect rectOf(const TileRun& run, const TileGeometry& geometry) {
    const auto [x, y] = run.origin(geometry);
    const auto [width, height] = run.size(geometry);
    return {x, y, width, height};
}

Rect rectOf(std::size_t tile, const TileGeometry& geometry) {
    // With 10 tiles to a row, tile 23 is row 2, first 3.
    const int index = static_cast<int>(tile);
    return rectOf(TileRun{index / geometry.tilesX(), index % geometry.tilesX(), 1}, geometry);
}

} // namespace lumivar::receiver
