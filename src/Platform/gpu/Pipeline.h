#pragma once

#include "Platform/gpu/Device.h"

#include <span>

namespace lumivar::platform::gpu {

class Pipeline;
using PipelineRef = std::shared_ptr<const Pipeline>;

/// Compiled shaders, with the resources they expect. Any thread.
class Pipeline {
public:
    using Code = std::span<const std::uint32_t>;

    enum class Binding {
        buffer = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER,
        sampledImage = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
        storageImage = VK_DESCRIPTOR_TYPE_STORAGE_IMAGE,
    };

    /// What every device has room for.
    static constexpr std::uint32_t maxPushConstantBytes = 128;

    struct Interface {
        /// Of set 0, numbered from 0.
        std::vector<Binding> bindings;
        /// The values of the specialisation constants, numbered from 0.
        std::vector<std::uint32_t> specialisation;
    };

    enum class Blend { replace, premultiplied };

    static PipelineRef compute(DeviceRef device, Code kernel, Interface interface);
    /// Draws one triangle strip of four vertices, without vertex input, into images of the format.
    static PipelineRef quad(DeviceRef device, Code vertex, Code fragment, Interface interface, VkFormat target,
                            Blend blend = Blend::replace);

    VkPipeline handle() const { return pipeline_; }
    VkPipelineLayout layout() const { return layout_; }
    VkDescriptorSetLayout setLayout() const { return setLayout_; }
    VkShaderStageFlags stages() const { return stages_; }
    const std::vector<Binding>& bindings() const { return interface_.bindings; }

private:
    class Stage;

    Pipeline(DeviceRef device, Interface interface, VkShaderStageFlags stages);

    DeviceRef device_;
    Interface interface_;
    VkShaderStageFlags stages_;
    Handle<VkDescriptorSetLayout, vkDestroyDescriptorSetLayout> setLayout_;
    Handle<VkPipelineLayout, vkDestroyPipelineLayout> layout_;
    Handle<VkPipeline, vkDestroyPipeline> pipeline_;
};

} // namespace lumivar::platform::gpu
