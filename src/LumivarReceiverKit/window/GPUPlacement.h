#pragma once

#include "Platform/gpu/Adapter.h"

#include <memory>
#include <string>
#include <vector>

namespace lumivar::receiver {

class StreamRenderer;

/// Keeps the renderer on the fast GPU during a stream, and on the frugal one between streams. Decode queue.
class GPUPlacement {
public:
    GPUPlacement(std::shared_ptr<StreamRenderer> renderer, std::vector<platform::gpu::Adapter> gpus);

    void beginStreaming(bool builtInPanel);
    /// The renderer stays where it is, for the closing wave and in case the sender comes straight back.
    void endStreaming() { streaming_ = false; }
    /// Does nothing when a stream has begun meanwhile.
    void rest(bool builtInPanel);

private:
    void moveToGPU(bool builtInPanel);

    std::shared_ptr<StreamRenderer> renderer_;
    std::vector<platform::gpu::Adapter> gpus_;
    std::string model_;
    bool streaming_ = false;
};

} // namespace lumivar::receiver
