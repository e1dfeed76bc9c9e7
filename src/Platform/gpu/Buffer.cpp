#include "Platform/gpu/Buffer.h"

namespace lumivar::platform::gpu {

Buffer::Buffer(DeviceRef device, std::size_t size, Access access) : device_(std::move(device)), size_(size) {
    const VkDevice handle = device_->handle();
    const VkBufferCreateInfo info{.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO,
                                  .size = size,
                                  .usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                                           VK_BUFFER_USAGE_TRANSFER_DST_BIT};
    buffer_ = {handle, vkCreateBuffer, info, "making a buffer"};

    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(handle, buffer_, &requirements);
    constexpr VkMemoryPropertyFlags mapped = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    switch (access) {
    case Access::gpuOnly: memory_ = device_->allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT); break;
    case Access::upload: memory_ = device_->allocate(requirements, mapped, 0); break;
    case Access::shared: memory_ = device_->allocate(requirements, mapped, VK_MEMORY_PROPERTY_HOST_CACHED_BIT); break;
    }
    check(vkBindBufferMemory(handle, buffer_, memory_, 0), "binding a buffer");

    if (access == Access::gpuOnly) return;
    void* data = nullptr;
    check(vkMapMemory(handle, memory_, 0, VK_WHOLE_SIZE, 0, &data), "mapping a buffer");
    data_ = static_cast<std::uint8_t*>(data);
}

} // namespace lumivar::platform::gpu
