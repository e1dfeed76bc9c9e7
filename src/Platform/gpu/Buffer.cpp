/*
 * Creates storage buffers, either with memory of their own or on top of memory that the caller
 * already has. Both constructors take the same path: make the VkBuffer, ask what it requires, get
 * matching memory from the device and bind the two. The importing one is reached through `over`,
 * which checks the alignment first and turns an `Error` into null.
 */
#include "Platform/gpu/Buffer.h"

namespace lumivar::platform::gpu {
namespace {

constexpr VkMemoryPropertyFlags mapped = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;

} // namespace

// Reads `device_` and `size_`, so it may only run once both are set, as they are in the
// constructors' bodies.
VkMemoryRequirements Buffer::create(const void* extension) {
    const VkBufferCreateInfo info{.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO,
                                  .pNext = extension,
                                  .size = size_,
                                  .usage = VK_BUFFER_USAGE_STORAGE_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                                           VK_BUFFER_USAGE_TRANSFER_DST_BIT};
    buffer_ = {device_->handle(), vkCreateBuffer, info, "making a buffer"};
    VkMemoryRequirements requirements;
    vkGetBufferMemoryRequirements(device_->handle(), buffer_, &requirements);
    return requirements;
}

Buffer::Buffer(DeviceRef device, std::size_t size, Access access) : device_(std::move(device)), size_(size) {
    const VkMemoryRequirements requirements = create(nullptr);
    switch (access) {
    // Device-local memory is only preferred here; if there is none to be had, any type that the
    // buffer allows will do.
    case Access::gpuOnly: memory_ = device_->allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT); break;
    case Access::upload: memory_ = device_->allocate(requirements, mapped, 0); break;
    case Access::shared: memory_ = device_->allocate(requirements, mapped, VK_MEMORY_PROPERTY_HOST_CACHED_BIT); break;
    }
    check(vkBindBufferMemory(device_->handle(), buffer_, memory_, 0), "binding a buffer");

    if (access == Access::gpuOnly) return;
    void* data = nullptr;
    // The mapping lasts as long as the memory, since freeing mapped memory also unmaps it.
    check(vkMapMemory(device_->handle(), memory_, 0, VK_WHOLE_SIZE, 0, &data), "mapping a buffer");
    data_ = static_cast<std::uint8_t*>(data);
}

Buffer::Buffer(DeviceRef device, ByteSpan memory) : device_(std::move(device)), size_(memory.size()) {
    constexpr auto kind = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
    const VkExternalMemoryBufferCreateInfo external{VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO, nullptr,
                                                    kind};
    VkMemoryRequirements requirements = create(&external);
    // The requirement can exceed the size asked for, and `allocate` imports `requirements.size`
    // bytes, which must not reach past the caller's memory.
    if (requirements.size > size_) throw Error("the memory is too short for a buffer");

    const auto typesFor = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
        vkGetDeviceProcAddr(device_->handle(), "vkGetMemoryHostPointerPropertiesEXT"));
    VkMemoryHostPointerPropertiesEXT types{VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT};
    check(typesFor(device_->handle(), kind, memory.data(), &types), "importing memory");
    // A memory type has to suit both the buffer and the pointer: 0b0111 and 0b0110 leave types 1
    // and 2.
    requirements.memoryTypeBits &= types.memoryTypeBits;

    const VkImportMemoryHostPointerInfoEXT imported{VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT, nullptr,
                                                    kind, const_cast<std::uint8_t*>(memory.data())};
    memory_ = device_->allocate(requirements, mapped, 0, &imported);
    check(vkBindBufferMemory(device_->handle(), buffer_, memory_, 0), "binding a buffer");
}

BufferRef Buffer::over(DeviceRef device, ByteSpan memory) {
    const std::size_t unit = device->importAlignment();
    // With a unit of 4096, 8192 bytes at a multiple of 4096 pass, while 5000 bytes do not. Zero
    // stands for a device that cannot import, and testing it first keeps it out of the remainders.
    if (unit == 0 || reinterpret_cast<std::uintptr_t>(memory.data()) % unit != 0 || memory.size() % unit != 0)
        return nullptr;
    try {
        return BufferRef(new Buffer(std::move(device), memory));
    } catch (const Error&) {
        return nullptr;
    }
}

} // namespace lumivar::platform::gpu
