#pragma once

#include "Platform/gpu/Adapter.h"
#include "Platform/gpu/Vulkan.h"

#include <map>
#include <memory>
#include <mutex>

namespace lumivar::platform::gpu {

class Device;
using DeviceRef = std::shared_ptr<Device>;

/// An opened adapter with one queue for drawing, computing and copying. Everything made on it keeps it alive. Any
/// thread; here and in the other classes of this folder a failure is an `Error`.
class Device {
public:
    static DeviceRef make(Adapter adapter) { return std::make_shared<Device>(std::move(adapter)); }
    explicit Device(Adapter adapter);

    const Adapter& adapter() const { return adapter_; }
    const VkPhysicalDeviceLimits& limits() const { return limits_; }
    /// Whether images of the format can be used in all of these ways.
    bool supports(VkFormat format, VkFormatFeatureFlags uses) const;
    bool presents() const { return presents_; }
    /// What the start and length of main memory that it imports must be multiples of; 0 when it imports none.
    std::size_t importAlignment() const { return importAlignment_; }

    VkDevice handle() const { return device_.get(); }
    VkPhysicalDevice physicalDevice() const { return physical_; }
    std::uint32_t queueFamily() const { return family_; }
    /// How many bits of a timestamp count; 0 when the queue cannot tell the time.
    std::uint32_t timestampBits() const { return timestampBits_; }
    /// Bilinear, clamped to the edge.
    VkSampler sampler() const { return sampler_; }
    /// One colour attachment, which keeps what is not drawn over.
    VkRenderPass renderPass(VkFormat format);

    /// `extension` is chained to the request.
    Memory allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags needed,
                    VkMemoryPropertyFlags preferred, const void* extension = nullptr) const;

    /// Vulkan lets one thread at a time use a queue.
    template <class Use>
    auto withQueue(Use use) {
        const std::lock_guard lock(queueMutex_);
        return use(queue_);
    }

private:
    struct Closer {
        void operator()(VkDevice device) const { vkDestroyDevice(device, nullptr); }
    };

    Adapter adapter_;
    VkPhysicalDevice physical_;
    VkPhysicalDeviceLimits limits_{};
    VkPhysicalDeviceMemoryProperties memory_{};
    std::uint32_t family_ = 0;
    std::uint32_t timestampBits_ = 0;
    bool presents_ = false;
    std::size_t importAlignment_ = 0;
    std::unique_ptr<VkDevice_T, Closer> device_;
    Handle<VkSampler, vkDestroySampler> sampler_;

    std::mutex queueMutex_;
    VkQueue queue_{};

    std::mutex passMutex_;
    std::map<VkFormat, Handle<VkRenderPass, vkDestroyRenderPass>> passes_;
};

} // namespace lumivar::platform::gpu
