#include "LumivarReceiverKit/render/RenderDevice.h"

#include "LumivarReceiverKit/render/tiles/PixelTexture.h"

namespace lumivar::receiver {

RenderDevice::RenderDevice(const gpu::Adapter& adapter, std::optional<Kernels> kernels,
                           std::function<void(Duration)> onBusy)
    : commands_(gpu::Device::make(adapter), std::move(onBusy)), shader_(device()) {
    // A software device decodes a whole BC7 block for each texel that it samples, and takes most of a second a frame.
    const Kernels wanted = kernels.value_or(adapter.isCPU() ? Kernels::cpu : Kernels::gpu);
    if (wanted == Kernels::gpu && BlockTexture::isSupported(*device())) kernels_ = BlockTexture::makeKernels(device());
}

std::shared_ptr<TileTexture> RenderDevice::makeTileTexture(const TileGeometry& geometry) {
    if (kernels_) return std::make_shared<BlockTexture>(geometry, *kernels_, commands_);
    return std::make_shared<PixelTexture>(geometry, *device());
}

} // namespace lumivar::receiver
