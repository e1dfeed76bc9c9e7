#pragma once

#include <vulkan/vulkan_core.h>

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivar::platform::gpu {

/// Whatever goes wrong on a GPU: no memory, a missing feature, a lost device.
class Error : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

/// Throws when the result is one of Vulkan's errors.
void check(VkResult result, std::string_view operation);

/// Owns one object of a device, which must outlive it.
template <class Raw, auto destroy>
class Handle {
public:
    Handle() = default;
    /// Makes the object with one of the `vkCreate…` functions.
    template <class Create, class Info>
    Handle(VkDevice device, Create create, const Info& info, std::string_view operation) : device_(device) {
        check(create(device, &info, nullptr, &raw_), operation);
    }
    Handle(VkDevice device, Raw raw) : device_(device), raw_(raw) {}
    Handle(Handle&& other) noexcept : device_(other.device_), raw_(std::exchange(other.raw_, Raw{})) {}
    ~Handle() {
        if (raw_) destroy(device_, raw_, nullptr);
    }

    Handle& operator=(Handle other) noexcept {
        std::swap(device_, other.device_);
        std::swap(raw_, other.raw_);
        return *this;
    }

    operator Raw() const { return raw_; }
    const Raw* address() const { return &raw_; }

private:
    VkDevice device_{};
    Raw raw_{};
};

using Memory = Handle<VkDeviceMemory, vkFreeMemory>;
using Fence = Handle<VkFence, vkDestroyFence>;

/// Asks one of Vulkan's listing functions twice, for the count and then for the items. A failure lists nothing.
template <class Item, class List, class... Arguments>
std::vector<Item> enumerate(List list, Arguments... arguments) {
    std::uint32_t count = 0;
    list(arguments..., &count, nullptr);
    std::vector<Item> items(count);
    list(arguments..., &count, items.data());
    items.resize(count);
    return items;
}

} // namespace lumivar::platform::gpu
