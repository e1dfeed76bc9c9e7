#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/TileGeometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumivar {

/// How the tiles of a run travel. Those of a `video` run are covered by the video layer and have no blocks.
enum class TileFormat : std::uint8_t { bc7, bc1, video };

constexpr TileFormat lastCase(TileFormat) {
    return TileFormat::video;
}

constexpr int blockBytes(TileFormat format) {
    return std::array{BC7::blockBytes, 8, 0}[rawValue(format)];
}

/// The mark that asks `TileRun::runs` to send a tile in `format`; 0 leaves a tile out.
constexpr std::uint32_t tileMark(TileFormat format) {
    return rawValue(format) + 1U;
}

/// Neighbouring tiles of one tile row, in one format. Its blocks lie row by row across the whole run, not tile by tile.
struct TileRun {
    struct Extent {
        int width = 0;
        int height = 0;

        bool operator==(const Extent&) const = default;
    };

    struct Origin {
        int x = 0;
        int y = 0;

        bool operator==(const Origin&) const = default;
    };

    int row = 0;
    int first = 0;
    int count = 0;
    TileFormat format = TileFormat::bc7;

    bool operator==(const TileRun&) const = default;

    /// Joins equal neighbours among `marks`, one for each tile, whose low byte is a `tileMark`. The BC7 runs come
    /// first, then the BC1 runs, then the video runs.
    static std::vector<TileRun> runs(std::span<const std::uint32_t> marks, const TileGeometry& geometry);

    Extent blocks(const TileGeometry& geometry) const;
    std::size_t blockCount(const TileGeometry& geometry) const;
    std::size_t bytes(const TileGeometry& geometry) const;

    /// The run's rectangle in pixels.
    Origin origin(const TileGeometry& geometry) const;
    Extent size(const TileGeometry& geometry) const;
};

} // namespace lumivar
