#pragma once

#include "LumivarSenderKit/capture/kernels/TileKernels.h"
#include "Platform/gpu/CommandQueue.h"

#include <vector>

namespace lumivar::sender {

/// The kernels as compute shaders. Only the candidate tiles cross to the GPU, and it writes the blocks straight into
/// the memory that the socket sends from.
class GpuTileKernels final : public TileKernels {
public:
    /// Throws `platform::gpu::Error`.
    GpuTileKernels(const platform::gpu::DeviceRef& device, const TileGeometry& geometry, std::size_t uploadBuffers);

    void examine(const PixelBuffer& frame, std::span<const std::uint32_t> candidates,
                 std::span<std::uint32_t> marks) override;
    void gather(std::span<const TileEntry> entries, std::size_t upload) override;
    Bytes upload(std::size_t index) const override;
    Bytes reference() override;

private:
    using BufferRef = platform::gpu::BufferRef;
    using PipelineRef = platform::gpu::PipelineRef;

    void dispatch(const PipelineRef& kernel, const platform::gpu::Slice& list, std::size_t tiles,
                  const BufferRef& result);

    TileGeometry geometry_;
    platform::gpu::CommandQueue queue_;
    PipelineRef encode_, diff_, gather_;
    BufferRef pixels_, cur_, ref_, marks_, marksRead_;
    std::vector<BufferRef> uploads_;
};

} // namespace lumivar::sender
