#pragma once

#include "LumivarCore/wire/LZ4.h"
#include "LumivarCore/wire/TileFrame.h"

#include <algorithm>

namespace lumivar::test {

inline std::vector<TileRun> allTiles(const TileGeometry& geometry, TileFormat format = TileFormat::bc7) {
    return TileRun::runs(std::vector(geometry.tileCount(), tileMark(format)), geometry);
}

/// A BC7 block of one colour, given as 0xRRGGBB with channels that are all even or all odd.
inline BC7::Block flatBlock(std::uint32_t color) {
    const BC7::Endpoint endpoint{std::uint8_t(color >> 17 & 127), std::uint8_t(color >> 9 & 127),
                                 std::uint8_t(color >> 1 & 127), 127};
    return BC7::makeMode6(endpoint, endpoint, color & 1, color & 1, {});
}

/// The frame of these runs, whose blocks are the first bytes of `block(format, x, y)` for the block's top left pixel.
/// With `packedChunks` it travels as that many LZ4 chunks, as far as they shrink.
template <class Block>
TileFrame tileFrame(const TileGeometry& geometry, const std::vector<TileRun>& runs, Block block, int packedChunks = 0) {
    std::vector<std::uint8_t> stream;
    for (const TileRun& run : runs) {
        const auto [left, top] = run.origin(geometry);
        const auto [width, height] = run.size(geometry);
        for (int y = top; y < top + height; y += 4)
            for (int x = left; x < left + width; x += 4)
                std::copy_n(block(run.format, x, y).begin(), blockBytes(run.format), std::back_inserter(stream));
    }

    std::vector<TileFrame::ChunkSizes> sizes;
    std::vector<std::uint8_t> bodies;
    const std::size_t step = stream.size() / std::max(packedChunks, 1) + 1;
    for (std::size_t start = 0; start < stream.size(); start += step) {
        const ByteSpan raw = ByteSpan(stream).subspan(start, std::min(step, stream.size() - start));
        std::vector<std::uint8_t> packed(raw.size());
        packed.resize(packedChunks > 0 ? LZ4::encode(raw, packed).value_or(0) : 0);
        sizes.push_back({raw.size(), packed.size()});
        std::ranges::copy(packed.empty() ? raw : packed, std::back_inserter(bodies));
    }
    const Bytes header = TileFrame::header(0, geometry, runs, sizes);
    bodies.insert(bodies.begin(), header.begin(), header.end());
    return TileFrame(std::move(bodies));
}

inline TileFrame flatFrame(const TileGeometry& geometry, const std::vector<TileRun>& runs, std::uint32_t color) {
    return tileFrame(geometry, runs, [block = flatBlock(color)](TileFormat, int, int) { return block; });
}

} // namespace lumivar::test
