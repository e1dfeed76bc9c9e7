#pragma once

#include "Base/Bytes.h"
#include "Platform/gpu/Device.h"

#include <cstddef>
#include <span>

namespace lumivar::platform::gpu {

class Buffer;
using BufferRef = std::shared_ptr<Buffer>;

/// Bytes that shaders use as a storage buffer and that copies read or write. They start out undefined. Any thread.
class Buffer {
public:
    enum class Access {
        gpuOnly,
        /// The CPU writes it; reading it there may be very slow.
        upload,
        /// The CPU reads and writes it.
        shared,
    };

    static BufferRef make(DeviceRef device, std::size_t size, Access access) {
        return std::make_shared<Buffer>(std::move(device), size, access);
    }
    Buffer(DeviceRef device, std::size_t size, Access access);
    /// A buffer for the GPU to read that is this very memory, which must outlive it. Null when the device cannot do
    /// that.
    static BufferRef over(DeviceRef device, ByteSpan memory);

    VkBuffer handle() const { return buffer_; }
    std::size_t size() const { return size_; }
    /// Null for `gpuOnly`, and over someone else's memory.
    std::uint8_t* data() const { return data_; }

private:
    Buffer(DeviceRef device, ByteSpan memory);

    VkMemoryRequirements create(const void* extension);

    DeviceRef device_;
    Memory memory_;
    Handle<VkBuffer, vkDestroyBuffer> buffer_;
    std::size_t size_;
    std::uint8_t* data_ = nullptr;
};

/// A part of a buffer, or all of it.
struct Slice {
    BufferRef buffer;
    std::size_t offset = 0;
    std::size_t size = 0;

    Slice(BufferRef whole) : buffer(std::move(whole)), size(buffer->size()) {}
    Slice(BufferRef buffer, std::size_t offset, std::size_t size)
        : buffer(std::move(buffer)), offset(offset), size(size) {}

    std::uint8_t* data() const { return buffer->data() + offset; }
};

} // namespace lumivar::platform::gpu
