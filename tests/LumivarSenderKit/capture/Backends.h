/*
 * Lets capture tests run the same work on different tile kernels: one function lists the names of
 * the kernels this computer can run, and the other gives the system's encoders with the kernels of
 * a chosen name.
 */
#pragma once

#include "LumivarSenderKit/capture/Encoders.h"
#include "LumivarSenderKit/capture/kernels/CpuTileKernels.h"
#include "LumivarSenderKit/capture/kernels/GpuTileKernels.h"
#include "support/ValidatedGPU.h"

#include <string>
#include <vector>

namespace lumivar::test {

/// The shaders, and each vector width that this processor has.
inline std::vector<std::string> kernelBackends() {
    std::vector<std::string> names{"shaders"};
    for (const sender::BlockCoder& coder : sender::BlockCoder::supported())
        names.push_back(coder.instructionSet);
    return names;
}

/// The real encoders, with the named tile kernels.
inline sender::Encoders encodersWith(const std::string& backend = "baseline") {
    auto encoders = sender::Encoders::system();
    // The name is captured by value because the kernels are made after this function has returned.
    // A name that matches no supported coder, as "shaders" does not, falls through to the GPU
    // kernels.
    encoders.makeTileKernels = [backend](const TileGeometry& geometry,
                                         std::size_t uploads) -> std::unique_ptr<sender::TileKernels> {
        for (const sender::BlockCoder& coder : sender::BlockCoder::supported())
            if (coder.instructionSet == backend)
                return std::make_unique<sender::CpuTileKernels>(geometry, uploads, coder);
        return std::make_unique<sender::GpuTileKernels>(platform::gpu::Device::make(validatedGPU()), geometry, uploads);
    };
    return encoders;
}

} // namespace lumivar::test
