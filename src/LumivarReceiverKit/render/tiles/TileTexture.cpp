/*
 * Decodes a tile frame's chunks in parallel on the shared worker pool and times it, for the
 * textures that derive from this class.
 */
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

#include "LumivarCore/wire/FramingError.h"

#include <algorithm>
#include <atomic>

namespace lumivar::receiver {

bool TileTexture::isStored(const TileFrame& frame) {
    return std::ranges::none_of(frame.chunks(), &TileFrame::Chunk::compressed);
}

Duration TileTexture::unpack(const TileFrame& frame, std::span<std::uint8_t> stream) {
    const Instant began = Clock::now();
    // Workers only raise this flag; the error is thrown once, on the calling thread, after the
    // loop over the chunks.
    std::atomic<bool> failed = false;
    WorkerPool::shared().forEach(frame.chunks().size(), [&](std::size_t chunk) {
        try {
            frame.decode(chunk, stream);
        } catch (const FramingError&) {
            failed = true;
        }
    });
    if (failed) throw FramingError::invalid("tile data");
    return Clock::now() - began;
}

} // namespace lumivar::receiver
