/*
 * Turns an encoded frame into the parts that go on the wire: a header, then the tile data in
 * chunks, of which none, the first or all are tried with LZ4 across the worker pool. The chunk
 * sizes are gathered along the way and end up in the header, which is therefore made last though
 * it is sent first.
 */
#include "LumivarSenderKit/capture/TilePacker.h"

#include "Base/WorkerPool.h"
#include "LumivarCore/wire/BufferPool.h"
#include "LumivarCore/wire/LZ4.h"
#include "LumivarCore/wire/TileFrame.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

/// Less than this is not worth a core of its own.
constexpr std::size_t leastChunkBytes = 256 << 10;

std::vector<Bytes> cutIntoChunks(const Bytes& data) {
    const std::size_t count = std::clamp<std::size_t>(data.size() / leastChunkBytes, 1, TilePacker::maxChunks);
    // Rounding up keeps the chunks within the count and all but the last a multiple of 16 bytes:
    // 600,100 bytes make two, of 300,064 and 300,036. Empty data makes none.
    const std::size_t size = ((data.size() + count - 1) / count + 15) / 16 * 16;
    std::vector<Bytes> chunks;
    for (std::size_t offset = 0; offset < data.size(); offset += size)
        chunks.push_back(data.slice(offset, std::min(size, data.size() - offset)));
    return chunks;
}

/// Replaces each chunk that LZ4 makes smaller, and notes its new size.
void compress(std::span<Bytes> chunks, std::span<TileFrame::ChunkSizes> sizes) {
    if (chunks.empty()) return;
    // Only the last chunk can be shorter than the first, so this room is enough for each. Every
    // task writes to its own stretch and its own size, and needs no lock.
    const std::size_t room = LZ4::bound(chunks.front().size());
    const Bytes compressed = BufferPool::shared().data(chunks.size() * room, [&](std::span<std::uint8_t> buffer) {
        WorkerPool::shared().forEach(chunks.size(), [&](std::size_t i) {
            sizes[i].lz4Size = LZ4::encode(chunks[i].span(), buffer.subspan(i * room, room)).value_or(0);
        });
        return buffer.size();
    });
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (sizes[i].lz4Size > 0) chunks[i] = compressed.slice(i * room, sizes[i].lz4Size);
}

std::size_t chunksToCompress(TilePacker::Compression compression, std::size_t chunks) {
    if (compression == TilePacker::Compression::all) return chunks;
    // An empty frame has no first chunk to take, so it must yield 0.
    return compression == TilePacker::Compression::firstChunk && chunks > 0 ? 1 : 0;
}

} // namespace

TilePacker::Packed TilePacker::pack(const EncodedFrame& frame, const TileGeometry& geometry, Compression compression) {
    Packed packed{.parts = cutIntoChunks(frame.data)};
    std::vector<TileFrame::ChunkSizes> sizes;
    for (const Bytes& chunk : packed.parts)
        sizes.push_back({.rawSize = chunk.size()});

    const std::size_t tried = chunksToCompress(compression, sizes.size());
    compress(std::span(packed.parts).first(tried), sizes);
    for (std::size_t i = 0; i < tried; ++i) {
        packed.lz4In += sizes[i].rawSize;
        // A chunk that stayed raw counts with its full size here. The sums must precede the
        // header's insertion, which shifts every part by one.
        packed.lz4Out += packed.parts[i].size();
    }

    packed.parts.insert(packed.parts.begin(), TileFrame::header(frameIndex_++, geometry, frame.runs, sizes));
    for (const Bytes& part : packed.parts)
        packed.wireBytes += part.size();
    return packed;
}

} // namespace lumivar::sender
