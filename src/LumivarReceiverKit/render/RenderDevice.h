#pragma once

#include "LumivarReceiverKit/render/RenderOptions.h"
#include "LumivarReceiverKit/render/StreamShader.h"
#include "LumivarReceiverKit/render/tiles/BlockTexture.h"

namespace lumivar::receiver {

/// What the renderer keeps on one GPU from stream to stream. Used under the renderer's drawing lock.
class RenderDevice {
public:
    /// Throws `gpu::Error`.
    RenderDevice(const gpu::Adapter& adapter, std::optional<Kernels> kernels, std::function<void(Duration)> onBusy);

    const gpu::DeviceRef& device() const { return commands_.device(); }
    gpu::CommandQueue& commands() { return commands_; }
    StreamShader& shader() { return shader_; }

    std::shared_ptr<TileTexture> makeTileTexture(const TileGeometry& geometry);

private:
    gpu::CommandQueue commands_;
    StreamShader shader_;
    /// Absent where the CPU runs the kernels.
    std::optional<BlockTexture::Kernels> kernels_;
};

} // namespace lumivar::receiver
