#pragma once

#include "LumivarSenderKit/capture/EncodedFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivar::sender {

/// Turns encoded tiles into the payload of a `tileFrame` message without copying a block. Runs on its owner's queue.
class TilePacker {
public:
    static constexpr std::size_t maxChunks = 8;

    enum class Compression {
        none,
        all,
        /// A cheap way to learn how well the frame would compress.
        firstChunk,
    };

    struct Packed {
        /// The header, then each chunk.
        std::vector<Bytes> parts;
        std::size_t wireBytes = 0;
        /// The size of the chunks that compression was tried on, before and after.
        std::size_t lz4In = 0;
        std::size_t lz4Out = 0;
    };

    Packed pack(const EncodedFrame& frame, const TileGeometry& geometry, Compression compression);

private:
    std::uint32_t frameIndex_ = 0;
};

} // namespace lumivar::sender
