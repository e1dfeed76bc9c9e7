#pragma once

#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarSenderKit/capture/kernels/BlockCoder.h"
#include "LumivarSenderKit/capture/kernels/TileArea.h"
#include "LumivarSenderKit/capture/kernels/TileKernels.h"

#include <memory>
#include <vector>

namespace lumivar::sender {

/// The kernels for a computer without a GPU: vector code on all cores.
///
/// Only the rows of blocks whose pixels changed are encoded again, so a typed letter costs a few of them even when the
/// desktop reports the whole screen as damaged.
class CpuTileKernels final : public TileKernels {
public:
    CpuTileKernels(const TileGeometry& geometry, std::size_t uploadBuffers,
                   BlockCoder coder = BlockCoder::supported().front());

    void examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                 std::span<std::uint32_t> marks) override;
    bool examinesPiecewise() const override { return true; }
    void gather(std::span<const TileEntry> entries, std::size_t upload) override;
    Bytes upload(std::size_t index) const override;
    Bytes reference() override;

private:
    struct TileBlocks {
        std::uint8_t rows[TileArea::strips][PixelStrip::blocks * BC7::blockBytes];
    };

    bool examineTile(const PixelBuffer& frame, std::uint32_t tile);
    void gatherTile(const TileEntry& entry, std::uint8_t* output);

    TileGeometry geometry_;
    BlockCoder coder_;
    /// Zero at first, which no pixel that was read is.
    std::vector<TilePixels> pixels_;
    std::vector<TileBlocks> cur_;
    std::vector<TileBlocks> ref_;
    std::size_t uploadBytes_;
    std::vector<std::shared_ptr<std::uint8_t[]>> uploads_;
};

} // namespace lumivar::sender
