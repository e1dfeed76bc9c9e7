#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/PayloadArrival.h"
#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarCore/wire/TileRun.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumivar {

class ByteReader;

/// The payload of a `tileFrame` message, parsed and checked: every run lies inside the picture, and the chunks cover
/// the raw block stream (the blocks of all runs, end to end) exactly. Immutable, so threads may share it.
class TileFrame {
public:
    static constexpr std::size_t maxChunks = 64;

    /// A slice of the raw block stream that is packed by itself, so that several cores can work on one frame.
    struct Chunk {
        std::size_t rawOffset = 0;
        std::size_t rawSize = 0;
        /// The stored bytes, in place in the payload.
        Bytes data;
        bool compressed = false;
    };

    struct ChunkSizes {
        std::size_t rawSize = 0;
        /// 0 for a chunk that is stored as it is.
        std::size_t lz4Size = 0;
    };

    /// The BC1 part of the raw block stream, which follows the BC7 part.
    struct BC1Span {
        std::size_t offset = 0;
        std::size_t blocks = 0;

        bool operator==(const BC1Span&) const = default;
    };

    /// Everything in front of the chunk bodies. The caller keeps the numbers within their fields.
    static Bytes header(std::uint32_t frameIndex, const TileGeometry& geometry, std::span<const TileRun> runs,
                        std::span<const ChunkSizes> chunks);

    /// Throws `FramingError`. Copies no block data. A payload that is still arriving is waited for up to the chunk
    /// bodies; `awaitRaw`, `awaitAll` and `decode` wait for the rest.
    explicit TileFrame(Bytes payload, const std::optional<TileGeometry>& expecting = std::nullopt,
                       std::shared_ptr<const PayloadArrival> arrival = nullptr);

    std::uint32_t frameIndex() const { return frameIndex_; }
    const TileGeometry& geometry() const { return geometry_; }
    const std::vector<TileRun>& runs() const { return runs_; }
    const std::vector<Chunk>& chunks() const { return chunks_; }
    const Bytes& payload() const { return payload_; }

    /// The length of the raw block stream.
    std::size_t rawBytes() const { return rawBytes_; }

    /// Where in the payload the first chunk body begins: a multiple of 16.
    std::size_t dataOffset() const { return dataOffset_; }
    /// Blocks until the payload holds the first `bytes` of the raw block stream, or the whole payload for a frame with
    /// a compressed chunk. Throws `FramingError` when the stream ends first.
    void awaitRaw(std::size_t bytes) const;
    void awaitAll() const;
    /// How much of the raw block stream has come so far; all of it once the payload is whole.
    std::size_t rawArrived() const;

    BC1Span bc1Span() const;

    /// Writes one chunk to its place in `stream`, which has room for `rawBytes()`, once it has come. Different chunks
    /// may be decoded at the same time. Throws `FramingError`.
    void decode(std::size_t chunk, std::span<std::uint8_t> stream) const;

    /// The whole raw block stream. Throws `FramingError`.
    Bytes decodeAll() const;

private:
    void readRuns(ByteReader& reader, int count);
    void readChunks(ByteReader& reader, std::size_t count);

    void await(std::size_t payloadBytes) const;

    Bytes payload_;
    std::shared_ptr<const PayloadArrival> arrival_;
    std::uint32_t frameIndex_ = 0;
    TileGeometry geometry_;
    std::vector<TileRun> runs_;
    std::vector<Chunk> chunks_;
    std::size_t rawBytes_ = 0;
    std::size_t dataOffset_ = 0;
};

} // namespace lumivar
