#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarSenderKit/capture/kernels/TileKernels.h"
#include "Platform/video/VideoCompressor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace lumivar::sender {

/// What this computer encodes with. Any thread may call the members; the first two can take seconds.
struct Encoders {
    /// Throws `TileEncoderError`.
    std::function<std::unique_ptr<TileKernels>(const TileGeometry&, std::size_t uploadBuffers)> makeTileKernels;
    /// Null when no codec takes the settings.
    std::function<std::unique_ptr<platform::VideoCompressor>(const platform::VideoCompressor::Settings&)>
        makeVideoCompressor;
    std::function<QueueRef(const std::string& label)> makeSerialQueue;

    /// The GPU and a hardware codec where there is one, else the processor. Nothing is opened before it is needed.
    static Encoders system();
};

} // namespace lumivar::sender
