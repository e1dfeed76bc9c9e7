/*
 * Holds the pixels and blocks of all tiles in GPU buffers and runs three compute shaders over
 * them. `examine` copies the candidates' pixels in, dispatches `encode_` and then `diff_`, and
 * reads the marks back. `gather` dispatches `gather_` with one upload buffer as its result. Both
 * wait for the queue before they return, so the processor can read the results at once.
 */
#include "LumivarSenderKit/capture/kernels/GpuTileKernels.h"

#include "LumivarSenderKit/capture/kernels/ForEachInParallel.h"
#include "LumivarSenderKit/capture/kernels/TileArea.h"
#include "shaders/bc7Encode.h"
#include "shaders/tileDiff.h"
#include "shaders/tileGather.h"

#include <cstring>

namespace lumivar::sender {
namespace {

using namespace platform::gpu;

constexpr std::size_t copiedTilesPerTask = 32;

struct Params {
    std::int32_t blocksX, blocksY, tilesX;
};

PipelineRef compile(const DeviceRef& device, Pipeline::Code kernel) {
    // `dispatch` binds five buffers for each kernel: pixels, current blocks, reference blocks, the
    // list and the result, in that order.
    constexpr std::size_t buffers = 5;
    return Pipeline::compute(device, kernel, {.bindings = std::vector(buffers, Pipeline::Binding::buffer)});
}

template <class Item>
ByteSpan asBytes(std::span<const Item> items) {
    // A view, not a copy: the items must stay alive while it is used.
    return {reinterpret_cast<const std::uint8_t*>(items.data()), items.size_bytes()};
}

// The buffer goes along as the owner of its memory. The callers pass only buffers made with
// `shared` access.
Bytes contents(const BufferRef& buffer) {
    return {buffer, {buffer->data(), buffer->size()}};
}

/// Records the commands and waits for them.
template <class Record>
void run(CommandQueue& queue, Record record) {
    // Recording is inside the `try` too, so a failure to stage a list or make a buffer also
    // reaches the caller as `TileEncoderError`.
    try {
        record();
        queue.finish();
    } catch (const Error& error) {
        throw TileEncoderError(error.what());
    }
}

} // namespace

GpuTileKernels::GpuTileKernels(const DeviceRef& device, const TileGeometry& geometry, std::size_t uploadBuffers)
    : geometry_(geometry), queue_(device), encode_(compile(device, shaders::bc7Encode)),
      diff_(compile(device, shaders::tileDiff)), gather_(compile(device, shaders::tileGather)) {
    // One buffer holds a given kind of data for all tiles, so the device's limit applies to the
    // whole picture and not to a tile.
    const auto perTile = [&](std::size_t bytes, Buffer::Access access) {
        if (bytes * geometry.tileCount() > device->limits().maxStorageBufferRange) throw Error("picture too large");
        return Buffer::make(device, bytes * geometry.tileCount(), access);
    };
    pixels_ = perTile(sizeof(TilePixels), Buffer::Access::upload);
    cur_ = perTile(geometry.tileBytes(), Buffer::Access::gpuOnly);
    ref_ = perTile(geometry.tileBytes(), Buffer::Access::gpuOnly);
    marks_ = perTile(sizeof(std::uint32_t), Buffer::Access::gpuOnly);
    // `marks_` is for the GPU only, so `examine` copies it here to read it.
    marksRead_ = perTile(sizeof(std::uint32_t), Buffer::Access::shared);
    while (uploads_.size() < uploadBuffers)
        uploads_.push_back(Buffer::make(device, uploadBytes(geometry), Buffer::Access::shared));

    // Gives both sets of blocks the same known content before the first `examine`.
    queue_.fill(cur_, 0);
    queue_.fill(ref_, 0);
    queue_.finish();
}

void GpuTileKernels::examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                             std::span<std::uint32_t> marks) {
    forEachInParallel(candidates, copiedTilesPerTask, [&](std::uint32_t tile) {
        const TileArea area(geometry_, tile);
        for (int row = 0; row < area.blocks().height; ++row) {
            // Not read in place: this memory is fast to write and very slow to read back.
            PixelStrip strip;
            area.read(frame, row, strip);
            // A row always takes a full strip of 1024 bytes, even in a narrower tile, so row 3
            // starts 3072 bytes into its tile.
            std::memcpy(pixels_->data() + tile * sizeof(TilePixels) + row * sizeof strip, &strip, sizeof strip);
        }
    });

    run(queue_, [&] {
        const Slice list = queue_.stage(asBytes(candidates));
        // Cleared before the dispatches and copied out after them, so no mark of an earlier call
        // survives.
        queue_.fill(marks_, 0);
        dispatch(encode_, list, candidates.size(), marks_);
        dispatch(diff_, list, candidates.size(), marks_);
        queue_.copy(marks_, marksRead_);
    });
    // Only the candidates' marks are written; the other elements keep what the caller had there.
    for (const std::uint32_t tile : candidates)
        std::memcpy(&marks[tile], marksRead_->data() + tile * sizeof marks[tile], sizeof marks[tile]);
}

void GpuTileKernels::gather(std::span<const TileEntry> entries, std::size_t upload) {
    run(queue_, [&] { dispatch(gather_, queue_.stage(asBytes(entries)), entries.size(), uploads_[upload]); });
}

Bytes GpuTileKernels::upload(std::size_t index) const {
    return contents(uploads_[index]);
}

Bytes GpuTileKernels::reference() {
    BufferRef copy;
    // A later `gather` cannot alter the result, because it is a new buffer that the returned bytes
    // keep alive.
    run(queue_, [&] {
        copy = Buffer::make(queue_.device(), ref_->size(), Buffer::Access::shared);
        queue_.copy(ref_, copy);
    });
    return contents(copy);
}

void GpuTileKernels::dispatch(const PipelineRef& kernel, const Slice& list, std::size_t tiles,
                              const BufferRef& result) {
    // The groups cover a tile in steps of 8 blocks, and the third dimension counts the list's
    // entries. With 16 blocks to a side, 5 tiles take 2 by 2 by 5 groups.
    constexpr std::uint32_t groupsPerSide = TileGeometry::streamTileBlocks / 8;
    const Params params{geometry_.blocksX(), geometry_.blocksY(), geometry_.tilesX()};
    queue_.dispatch({kernel, {pixels_, cur_, ref_, list, result}, params}, groupsPerSide, groupsPerSide,
                    std::uint32_t(tiles));
}

} // namespace lumivar::sender
