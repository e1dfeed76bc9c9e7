#pragma once

#include "LumivarReceiverKit/render/tiles/TileTexture.h"

namespace lumivar::receiver {

/// A ten-bit, debanded copy of a picture on the GPU, renewed only within the filter's reach of what changed. Used under
/// the renderer's drawing lock.
class DebandCache {
public:
    /// Null when the device cannot run it.
    static gpu::PipelineRef makeKernel(const gpu::DeviceRef& device);

    DebandCache(gpu::PipelineRef kernel, const TileGeometry& geometry);

    void mark(std::span<const TileRun> runs) { marks_.insert(runs); }
    /// Adds the tiles that it renews to `changed`. If the pass cannot be made, they stay marked for the next one.
    void encode(const gpu::ImageRef& source, Debanding debanding, gpu::CommandQueue& commands, TileSet& changed);
    /// Null while debanding is off or out of order.
    const gpu::ImageRef& image() const { return image_; }

private:
    void renew(const gpu::ImageRef& source, gpu::CommandQueue& commands, TileSet& changed);

    gpu::PipelineRef kernel_;
    gpu::ImageRef image_;
    Debanding debanding_;
    TileSet marks_;
};

} // namespace lumivar::receiver
