/*
 * Keeps the pixels and BC7 blocks of each tile in memory and brings them up to date on the
 * processor's cores. `examine` reads the candidate tiles, encodes the rows that differ from
 * `pixels_` into `cur_` and marks the tiles that differ from `ref_`. `gather` works from what that
 * left behind, so it comes afterwards. Tasks share these arrays without a lock, which holds as
 * long as a call lists a tile only once.
 */
#include "LumivarSenderKit/capture/kernels/CpuTileKernels.h"

#include "LumivarSenderKit/capture/kernels/ForEachInParallel.h"

#include <algorithm>
#include <cstring>

namespace lumivar::sender {
namespace {

constexpr std::size_t bc1BlockBytes = 8;

/// Waking a worker takes about as long as encoding this many tiles, or copying that many.
constexpr std::size_t encodedTilesPerTask = 3;
constexpr std::size_t copiedTilesPerTask = 64;

void prefetch(const PixelStrip& strip) {
    constexpr std::size_t cacheLineBytes = 64;
    for (std::size_t offset = 0; offset < sizeof strip; offset += cacheLineBytes)
        __builtin_prefetch(reinterpret_cast<const char*>(&strip) + offset);
}

} // namespace

CpuTileKernels::CpuTileKernels(const TileGeometry& geometry, std::size_t uploadBuffers, BlockCoder coder)
    : geometry_(geometry), coder_(coder), pixels_(geometry.tileCount()), cur_(geometry.tileCount()),
      ref_(geometry.tileCount()), uploadBytes_(uploadBytes(geometry)) {
    // Left untouched, a buffer that the stream never needs takes no memory.
    while (uploads_.size() < uploadBuffers)
        uploads_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(uploadBytes_));
}

void CpuTileKernels::examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                             std::span<std::uint32_t> marks) {
    forEachInParallel(candidates, encodedTilesPerTask,
                      [&](std::uint32_t tile) { marks[tile] = examineTile(frame, tile); });
}

bool CpuTileKernels::examineTile(const PixelBuffer& frame, std::uint32_t tile) {
    const TileArea area(geometry_, tile);
    for (int row = 0; row < area.blocks().height; ++row) {
        if (row + 1 < area.blocks().height) prefetch(pixels_[tile].strips[row + 1]);
        PixelStrip strip;
        area.read(frame, row, strip);
        PixelStrip& known = pixels_[tile].strips[row];
        // Equal pixels give equal blocks with the same coder, so the row in `cur_` still holds.
        if (std::memcmp(&strip, &known, sizeof strip) == 0) continue;
        known = strip;

        // The coder writes all 16 blocks, but a tile at the picture's edge may be narrower. The
        // unused rest stays zero in `cur_` and `ref_`, so it cannot upset the comparison below.
        std::uint8_t blocks[PixelStrip::blocks * BC7::blockBytes];
        coder_.encodeBC7(strip, blocks);
        std::memcpy(cur_[tile].rows[row], blocks, area.blocks().width * BC7::blockBytes);
    }
    // Compares even if no row changed now: a tile marked earlier but not gathered yet is marked
    // again.
    return std::memcmp(&cur_[tile], &ref_[tile], sizeof(TileBlocks)) != 0;
}

void CpuTileKernels::gather(std::span<const TileEntry> entries, std::size_t upload) {
    // A single BC1 entry makes all tasks small: 100 entries then give 17 tasks of up to 6,
    // otherwise 2 of up to 64.
    const bool encodes = std::ranges::count(entries, GatherMode::bc1, &TileEntry::mode) > 0;
    forEachInParallel(entries, encodes ? 2 * encodedTilesPerTask : copiedTilesPerTask,
                      [&](const TileEntry& entry) { gatherTile(entry, uploads_[upload].get()); });
}

void CpuTileKernels::gatherTile(const TileEntry& entry, std::uint8_t* output) {
    // A `bc1` entry stores its BC7 blocks here although it sends BC1, so a later `settle` can send
    // them from `ref_`.
    if (entry.mode != GatherMode::settle) ref_[entry.tile] = cur_[entry.tile];
    if (entry.mode == GatherMode::referenceOnly) return;

    const Size blocks = TileArea(geometry_, entry.tile).blocks();
    const std::size_t blockBytes = entry.mode == GatherMode::bc1 ? bc1BlockBytes : BC7::blockBytes;
    // `outBase` counts units of 8 bytes, so 10 means byte 80. Rows lie `runWidth` blocks apart,
    // which leaves room for the run's other tiles.
    std::uint8_t* place = output + entry.outBase * bc1BlockBytes;
    for (int row = 0; row < blocks.height; ++row, place += entry.runWidth * blockBytes) {
        std::uint8_t lossy[PixelStrip::blocks * bc1BlockBytes];
        if (entry.mode == GatherMode::bc1) coder_.encodeBC1(pixels_[entry.tile].strips[row], lossy);
        std::memcpy(place, entry.mode == GatherMode::bc1 ? lossy : ref_[entry.tile].rows[row],
                    blocks.width * blockBytes);
    }
}

Bytes CpuTileKernels::upload(std::size_t index) const {
    return {uploads_[index], {uploads_[index].get(), uploadBytes_}};
}

Bytes CpuTileKernels::reference() {
    return Bytes::copy(ByteSpan(ref_.front().rows[0], ref_.size() * sizeof(TileBlocks)));
}

} // namespace lumivar::sender
