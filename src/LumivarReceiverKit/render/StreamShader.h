#pragma once

#include "Base/Guarded.h"
#include "LumivarReceiverKit/render/Scene.h"

#include <map>
#include <thread>

namespace lumivar::receiver {

/// The shaders that draw a scene, in one variant for each combination of what a frame needs. Used under the renderer's
/// drawing lock.
class StreamShader {
public:
    /// Throws `gpu::Error` when the device cannot compile them.
    explicit StreamShader(gpu::DeviceRef device);

    /// Records the uploads that the scene's picture needs and answers the draw of it, or none.
    std::vector<gpu::Draw> draws(const Scene& scene, VkFormat target, gpu::CommandQueue& commands);

private:
    struct Variant {
        VkFormat target = VK_FORMAT_B8G8R8A8_UNORM;
        bool hybrid = false;
        bool hasEffects = false;
        bool oneToOne = false;
        bool scalingUp = false;
        bool videoScalingUp = false;

        auto operator<=>(const Variant&) const = default;
    };

    gpu::PipelineRef pipeline(const Variant& variant);
    void warmUp(const std::stop_token& stop);

    gpu::DeviceRef device_;
    Guarded<std::map<Variant, gpu::PipelineRef>> pipelines_;
    std::jthread warming_;
};

} // namespace lumivar::receiver
