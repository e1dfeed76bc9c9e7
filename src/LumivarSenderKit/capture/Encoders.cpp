#include "LumivarSenderKit/capture/Encoders.h"

#include "Base/Log.h"
#include "Base/SerialQueue.h"
#include "LumivarSenderKit/capture/kernels/CpuTileKernels.h"
#include "LumivarSenderKit/capture/kernels/GpuTileKernels.h"
#include "Platform/gpu/Instance.h"

namespace lumivar::sender {
namespace {

namespace gpu = platform::gpu;

/// Software Vulkan does not count: our own vector code is several times as fast on the same cores. Without a GPU's
/// device node there is nothing but software Vulkan, and asking for it would keep its compiler resident, about 45 MiB.
std::unique_ptr<TileKernels> fastestKernels(const TileGeometry& geometry, std::size_t uploadBuffers) {
    if (!gpu::hardwarePresent()) return std::make_unique<CpuTileKernels>(geometry, uploadBuffers);
    try {
        const auto adapters = gpu::Instance::make()->adapters();
        if (!adapters.empty() && !adapters.front().isCPU())
            return std::make_unique<GpuTileKernels>(gpu::Device::make(adapters.front()), geometry, uploadBuffers);
    } catch (const gpu::Error& error) {
        logLine(std::string("gpu: ") + error.what() + "; tiles are encoded on the processor");
    }
    return std::make_unique<CpuTileKernels>(geometry, uploadBuffers);
}

} // namespace

Encoders Encoders::system() {
    return {.makeTileKernels = fastestKernels,
            .makeVideoCompressor = platform::VideoCompressor::open,
            .makeSerialQueue = [](const std::string& label) { return std::make_shared<SerialQueue>(label); }};
}

} // namespace lumivar::sender
