#pragma once

#include "Base/Clock.h"
#include "Platform/gpu/Buffer.h"

namespace lumivar::platform::gpu {

/// One command buffer with everything that has to last until the GPU is through with it. Used again and again by its
/// `CommandQueue`, on that one's thread.
class Batch {
public:
    explicit Batch(DeviceRef device);
    ~Batch();

    void begin();
    VkCommandBuffer commands() const { return commands_; }
    /// `done`, if given, is signalled when the GPU has finished.
    void submit(VkSemaphore done);

    bool isRunning() const;
    /// Waits for the GPU, lets go of what the commands used and answers how long they took; zero if none were pending.
    Duration retire();

    void retain(std::shared_ptr<const void> resource) { retained_.push_back(std::move(resource)); }
    Slice stage(std::size_t size);
    VkDescriptorSet makeDescriptorSet(VkDescriptorSetLayout layout);

private:
    Duration measuredTime() const;

    DeviceRef device_;
    Handle<VkCommandPool, vkDestroyCommandPool> pool_;
    VkCommandBuffer commands_{};
    Handle<VkDescriptorPool, vkDestroyDescriptorPool> descriptors_;
    Handle<VkQueryPool, vkDestroyQueryPool> timestamps_;
    Fence fence_;
    bool pending_ = false;
    std::vector<std::shared_ptr<const void>> retained_;
    BufferRef staging_;
    std::size_t staged_ = 0;
};

} // namespace lumivar::platform::gpu
