#pragma once

#include "Base/Bytes.h"
#include "Base/PixelBuffer.h"
#include "LumivarCore/wire/TileGeometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace lumivar::sender {

class TileEncoderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where a tile's blocks come from. In all modes but `settle`, its fresh blocks also become its reference.
enum class GatherMode : std::uint32_t {
    /// Its fresh BC7 blocks.
    fresh,
    /// The BC7 blocks of its reference.
    settle,
    /// Its pixels, as BC1.
    bc1,
    /// Nowhere: nothing is written.
    referenceOnly,
};

/// One tile to gather, laid out as the shader reads it.
struct TileEntry {
    std::uint32_t tile = 0;
    /// Where its first block goes, in units of 8 bytes.
    std::uint32_t outBase = 0;
    /// Blocks from one of its rows to the next in the output.
    std::uint32_t runWidth = 0;
    GatherMode mode = GatherMode::fresh;
};

/// The work on pixels and blocks, and the memory that it needs, for one stream of 64-pixel tiles.
///
/// For each tile it keeps the pixels last examined, their fresh BC7 blocks, and the reference: the blocks of the
/// content last taken into the stream, all zero at first. Equal pixels give equal blocks, so comparing the two finds
/// exactly the changes that the receiver could see.
///
/// Runs on its owner's queue. The work is done when a call returns; a failure is a `TileEncoderError`.
class TileKernels {
public:
    virtual ~TileKernels() = default;

    /// Encodes the candidate tiles, and sets each one's mark to 1 if it differs from its reference, else to 0.
    virtual void examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                         std::span<std::uint32_t> marks) = 0;
    /// Whether a frame can be examined a few tiles at a time, as its rows come in, for about what examining it whole
    /// costs, and different tiles of it on several threads at once.
    virtual bool examinesPiecewise() const { return false; }

    /// Writes the entries' blocks into that upload buffer. Entries that write nothing leave it alone.
    virtual void gather(std::span<const TileEntry> entries, std::size_t upload) = 0;

    /// The whole of an upload buffer, room for a frame of BC7. It outlives the kernels if it has to.
    virtual Bytes upload(std::size_t index) const = 0;

    /// A copy of the references: tile after tile, each as 16 by 16 blocks.
    virtual Bytes reference() = 0;

protected:
    static std::size_t uploadBytes(const TileGeometry& geometry) {
        return std::size_t(geometry.blocksX()) * geometry.blocksY() * BC7::blockBytes;
    }
};

} // namespace lumivar::sender
