#pragma once

#include "Base/Geometry.h"
#include "Platform/gpu/Device.h"

namespace lumivar::platform::gpu {

/// A picture on the GPU, made by `CommandQueue::makeImage` or lent by a swapchain. It stays in the general layout, so
/// nobody has to track what it was last used for. Any thread.
class Image {
public:
    /// Besides `usage` it can be copied from and to.
    Image(DeviceRef device, VkFormat format, Size size, VkImageUsageFlags usage);
    /// Shows an image that belongs to someone else.
    Image(DeviceRef device, VkFormat format, Size size, VkImage image);

    VkImage handle() const { return image_; }
    VkImageView view() const { return view_; }
    VkFormat format() const { return format_; }
    Size size() const { return size_; }

    static constexpr VkImageSubresourceRange whole{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};

private:
    void makeView();

    DeviceRef device_;
    VkFormat format_;
    Size size_;
    Memory memory_;
    Handle<VkImage, vkDestroyImage> owned_;
    VkImage image_{};
    Handle<VkImageView, vkDestroyImageView> view_;
};

using ImageRef = std::shared_ptr<Image>;

} // namespace lumivar::platform::gpu
