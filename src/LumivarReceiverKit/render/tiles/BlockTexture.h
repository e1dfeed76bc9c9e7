#pragma once

#include "LumivarReceiverKit/render/tiles/DebandCache.h"
#include "LumivarReceiverKit/render/tiles/PayloadBuffers.h"
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

namespace lumivar::receiver {

/// The picture as a BC7 texture, which a GPU decodes for free while it samples.
class BlockTexture final : public TileTexture {
public:
    /// Made once for each device. A kernel that did not compile is null.
    struct Kernels {
        gpu::PipelineRef transcoder;
        gpu::PipelineRef deband;
        std::shared_ptr<PayloadBuffers> payloads;
    };

    static bool isSupported(const gpu::Device& device);
    static Kernels makeKernels(const gpu::DeviceRef& device);

    BlockTexture(const TileGeometry& geometry, const Kernels& kernels, gpu::CommandQueue& commands);

    Duration upload(const TileFrame& frame, gpu::CommandQueue& commands) override;
    void deband(Debanding debanding, gpu::CommandQueue& commands, TileSet& changed) override;
    gpu::ImageRef image(gpu::CommandQueue& commands) override;

private:
    void transcode(const gpu::Slice& stream, TileFrame::BC1Span span, gpu::CommandQueue& commands);

    Kernels kernels_;
    gpu::ImageRef texture_;
    /// The BC1 runs of one frame as BC7, in their order.
    gpu::BufferRef transcoded_;
    DebandCache debandCache_;
};

} // namespace lumivar::receiver
