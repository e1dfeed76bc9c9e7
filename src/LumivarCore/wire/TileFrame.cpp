/*
 * Builds the front of a tile frame payload and parses payloads back, checking the counts and sizes
 * they claim. The constructor reads the fixed header, then the run table, which adds up the length
 * of the raw block stream, then the chunk table, whose sizes must come to the same length.
 * Decoding changes no member: it copies or unpacks a chunk into its own slice of the stream. With
 * an arrival object, the header, the tables and the bodies are each waited for before they are
 * read.
 */
#include "LumivarCore/wire/TileFrame.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/LZ4.h"

#include <algorithm>
#include <cstring>

namespace lumivar {
namespace {

// Frame index 4, width and height 2 each, tile side 1, chunk count 1, run count 2.
constexpr std::size_t fixedBytes = 12;
// Runs and chunks have entries of one size: three 16-bit numbers and two bytes, or two 32-bit
// numbers.
constexpr std::size_t entryBytes = 8;
constexpr int maxTileBlocks = 64;

/// The bodies begin on a block boundary, so that the GPU can copy stored blocks straight out of the payload.
constexpr std::size_t alignedForBodies(std::size_t offset) {
    // With blocks of 16 bytes, one run and one chunk end at 12 + 8 * 2 = 28, so the bodies begin
    // at 32.
    return (offset + BC7::blockBytes - 1) / BC7::blockBytes * BC7::blockBytes;
}

void require(bool condition, std::string_view problem) {
    if (!condition) throw FramingError::invalid(problem);
}

bool isWellFormed(const TileGeometry& geometry) {
    const auto wholeBlocks = [](int pixels) { return pixels > 0 && pixels % 4 == 0; };
    return wholeBlocks(geometry.width) && wholeBlocks(geometry.height) && geometry.tileBlocks >= 1 &&
           geometry.tileBlocks <= maxTileBlocks;
}

TileRun readRun(ByteReader& reader, const TileGeometry& geometry) {
    const int row = reader.u16();
    const int first = reader.u16();
    const int count = reader.u16();
    const auto format = fromRawValue<TileFormat>(reader.u8());
    // The entry's last byte is written as 0, and any other value is refused.
    require(format && reader.u8() == 0, "tile run format");
    // The fields are 16 bits wide and held as `int`, so `first + count` cannot overflow.
    require(row < geometry.tilesY() && count > 0 && first + count <= geometry.tilesX(), "tile run");
    return {row, first, count, *format};
}

} // namespace

Bytes TileFrame::header(std::uint32_t frameIndex, const TileGeometry& geometry, std::span<const TileRun> runs,
                        std::span<const ChunkSizes> chunks) {
    const std::size_t size = alignedForBodies(fixedBytes + entryBytes * (runs.size() + chunks.size()));
    ByteWriter writer(size);
    writer.u32(frameIndex).u16(geometry.width).u16(geometry.height).u8(geometry.tileBlocks);
    writer.u8(chunks.size()).u16(runs.size());
    for (const TileRun& run : runs)
        writer.u16(run.row).u16(run.first).u16(run.count).u8(rawValue(run.format)).u8(0);
    for (const ChunkSizes& chunk : chunks)
        writer.u32(chunk.rawSize).u32(chunk.lz4Size);
    // Zeros fill the gap up to the first body; `readChunks` works out the same gap and skips it.
    while (writer.data().size() < size)
        writer.u8(0);
    return writer.finish();
}

TileFrame::TileFrame(Bytes payload, const std::optional<TileGeometry>& expecting,
                     std::shared_ptr<const PayloadArrival> arrival)
    : payload_(std::move(payload)), arrival_(std::move(arrival)) {
    await(fixedBytes);
    ByteReader reader(payload_);
    frameIndex_ = reader.u32();
    geometry_.width = reader.u16();
    geometry_.height = reader.u16();
    geometry_.tileBlocks = reader.u8();
    const std::size_t chunkCount = reader.u8();
    const int runCount = reader.u16();

    // This must pass before `tileCount()` below, which divides by the tile's side.
    require(isWellFormed(geometry_) && chunkCount <= maxChunks, "tile frame header");
    require(!expecting || *expecting == geometry_, "tile frame geometry");
    require(runCount <= geometry_.tileCount(), "tile run count");
    // The counts are checked by now, so a false header cannot make the parser wait for an
    // impossible table.
    await(fixedBytes + entryBytes * (runCount + chunkCount));
    readRuns(reader, runCount);
    readChunks(reader, chunkCount);
}

void TileFrame::readRuns(ByteReader& reader, int count) {
    // Reserves no more than the remaining payload could hold, whatever the count claims.
    runs_.reserve(std::min<std::size_t>(count, reader.remaining() / entryBytes));
    bool inBC1Part = false;
    std::size_t coveredBlocks = 0;
    for (int i = 0; i < count; ++i) {
        const TileRun run = readRun(reader, geometry_);
        // No BC7 run may follow a BC1 run, which keeps each of the two parts in one piece for
        // `bc1Span`. Video runs may stand anywhere, since they add no bytes.
        require(!(inBC1Part && run.format == TileFormat::bc7), "tile run");
        inBC1Part |= run.format == TileFormat::bc1;
        if (run.format != TileFormat::video) coveredBlocks += run.blockCount(geometry_);
        rawBytes_ += run.bytes(geometry_);
        runs_.push_back(run);
    }
    // Runs may overlap, but not so that they ask for more memory than one whole picture takes.
    require(coveredBlocks <= static_cast<std::size_t>(geometry_.blocksX()) * geometry_.blocksY(),
            "tile runs exceed the frame");
}

void TileFrame::readChunks(ByteReader& reader, std::size_t count) {
    // Takes the whole table off `reader`, so that `entries` walks the sizes while `reader` walks
    // the bodies they describe.
    ByteReader entries(reader.bytes(count * entryBytes));
    dataOffset_ = alignedForBodies(reader.position());
    reader.skip(dataOffset_ - reader.position());

    chunks_.reserve(count);
    std::size_t rawOffset = 0;
    while (entries.remaining() > 0) {
        const std::size_t rawSize = entries.u32();
        const std::size_t lz4Size = entries.u32();
        const bool compressed = lz4Size != 0;
        // The offset counts raw bytes, not stored ones: after a chunk of 4096 raw bytes packed
        // into 1000, the next has `rawOffset` 4096.
        chunks_.push_back({rawOffset, rawSize, reader.bytes(compressed ? lz4Size : rawSize), compressed});
        rawOffset += rawSize;
    }
    // `decode` relies on this: every chunk's slice ends within `rawBytes_`. Bytes left over after
    // the last body are refused as well.
    require(rawOffset == rawBytes_ && reader.remaining() == 0, "tile frame sizes");
}

TileFrame::BC1Span TileFrame::bc1Span() const {
    BC1Span span;
    for (const TileRun& run : runs_) {
        // The BC7 bytes are all that lies in front of the BC1 part, so their sum is its offset.
        if (run.format == TileFormat::bc7) span.offset += run.bytes(geometry_);
        if (run.format == TileFormat::bc1) span.blocks += run.blockCount(geometry_);
    }
    return span;
}

void TileFrame::awaitRaw(std::size_t bytes) const {
    if (!arrival_) return;
    // Only when all chunks are stored does a position in the raw stream map directly to one in the
    // payload.
    const bool stored = std::ranges::none_of(chunks_, &Chunk::compressed);
    await(stored ? dataOffset_ + bytes : payload_.size());
}

std::size_t TileFrame::rawArrived() const {
    if (!arrival_) return rawBytes_;
    if (std::ranges::any_of(chunks_, &Chunk::compressed)) return arrival_->arrived() >= payload_.size() ? rawBytes_ : 0;
    // With bodies from 32 and 160 raw bytes, 100 arrived bytes give 68, and 20 give 0 because the
    // tables are still coming.
    return std::clamp(arrival_->arrived(), dataOffset_, dataOffset_ + rawBytes_) - dataOffset_;
}

void TileFrame::awaitAll() const {
    await(payload_.size());
}

void TileFrame::await(std::size_t payloadBytes) const {
    if (arrival_) arrival_->waitFor(payloadBytes);
}

void TileFrame::decode(std::size_t chunk, std::span<std::uint8_t> stream) const {
    // `subspan` does not check its range, so a short buffer must be caught here.
    if (stream.size() < rawBytes_) throw std::length_error("no room for the raw block stream");
    const auto& [rawOffset, rawSize, data, compressed] = chunks_.at(chunk);
    // Waits only up to the end of this chunk's body, so early chunks can be decoded while later
    // ones are still arriving.
    if (arrival_) await(std::size_t(data.data() + data.size() - payload_.data()));
    const auto destination = stream.subspan(rawOffset, rawSize);
    if (compressed) {
        LZ4::decode(data, destination);
    } else if (rawSize > 0) {
        std::memcpy(destination.data(), data.data(), rawSize);
    }
}

Bytes TileFrame::decodeAll() const {
    // A frame parsed without an expected geometry can claim gigabytes that its few bytes could never expand to.
    for (const Chunk& chunk : chunks_) {
        // Has to come before the allocation below, which trusts `rawBytes_`.
        if (chunk.rawSize > chunk.data.size() * LZ4::maxExpansion) throw LZ4::sizeMismatch(0, chunk.rawSize);
    }
    std::vector<std::uint8_t> stream(rawBytes_);
    awaitAll();
    for (std::size_t chunk = 0; chunk < chunks_.size(); ++chunk)
        decode(chunk, stream);
    return stream;
}

} // namespace lumivar
