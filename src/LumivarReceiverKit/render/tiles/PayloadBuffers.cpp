/*
 * Wraps each pool buffer as GPU memory once, keyed by its start address, and lends out slices of
 * it. The unmap observer drops the wrap, so a later buffer at the same address is imported anew.
 */
#include "LumivarReceiverKit/render/tiles/PayloadBuffers.h"

#include "Base/Lifetime.h"
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

namespace lumivar::receiver {
namespace {

/// In this order, the GPU lets go of the memory before the pool may unmap it.
struct Loan {
    Bytes payload;
    gpu::BufferRef buffer;
};

} // namespace

PayloadBuffers::PayloadBuffers(gpu::DeviceRef device, BufferPool& pool) : device_(std::move(device)), pool_(pool) {
    pool_.addUnmapObserver(weakly(std::weak_ptr(wraps_), [&wraps = *wraps_](const void* start) {
        wraps.with([&](auto& all) { all.erase(start); });
    }));
}

std::optional<gpu::Slice> PayloadBuffers::blocksOf(const TileFrame& frame) {
    const std::uint8_t* const start = frame.payload().data();
    const auto capacity = TileTexture::isStored(frame) ? pool_.capacity(start) : std::nullopt;
    if (!capacity) return std::nullopt;

    const gpu::BufferRef buffer = wraps_->with([&](auto& all) {
        const auto [entry, isNew] = all.try_emplace(start);
        // A refusal stays in the map as null, so the import is not tried again.
        if (isNew) entry->second = gpu::Buffer::over(device_, {start, *capacity});
        return entry->second;
    });
    if (!buffer) return std::nullopt;
    // The pointer leads to the buffer but owns the whole loan, so the payload lives as long as the
    // slice.
    return gpu::Slice({std::make_shared<Loan>(Loan{frame.payload(), buffer}), buffer.get()}, frame.dataOffset(),
                      frame.rawBytes());
}

} // namespace lumivar::receiver
