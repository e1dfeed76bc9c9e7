/*
 * Sets up a GPU picture in one of two ways: with an image and memory of its own, or around an
 * image that someone else owns. Both end in `makeView`, which needs `image_` to be set. Only the
 * first fills `owned_` and `memory_`, so a lent image is not destroyed here.
 */
#include "Platform/gpu/Image.h"

#include <fmt/core.h>

namespace lumivar::platform::gpu {

// With a limit of 16384, a size of 16385 x 10 is refused, and so is an empty one. The body reads
// `device_`, as `device` has been moved from by then.
Image::Image(DeviceRef device, VkFormat format, Size size, VkImageUsageFlags usage)
    : device_(std::move(device)), format_(format), size_(size) {
    // A driver need not refuse these itself.
    if (size.empty() || std::cmp_greater(std::max(size.width, size.height), device_->limits().maxImageDimension2D))
        throw Error(fmt::format("no image of {} x {} pixels on this GPU", size.width, size.height));

    const VkDevice handle = device_->handle();
    const VkImageCreateInfo info{
        .sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO,
        .imageType = VK_IMAGE_TYPE_2D,
        .format = format,
        .extent = {static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height), 1},
        .mipLevels = 1,
        .arrayLayers = 1,
        .samples = VK_SAMPLE_COUNT_1_BIT,
        .usage = usage | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT};
    owned_ = {handle, vkCreateImage, info, "making an image"};
    image_ = owned_;

    VkMemoryRequirements requirements;
    vkGetImageMemoryRequirements(handle, image_, &requirements);
    memory_ = device_->allocate(requirements, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // The image must have its memory before a view of it can be made.
    check(vkBindImageMemory(handle, image_, memory_, 0), "binding an image");
    makeView();
}

Image::Image(DeviceRef device, VkFormat format, Size size, VkImage image)
    : device_(std::move(device)), format_(format), size_(size), image_(image) {
    makeView();
}

void Image::makeView() {
    const VkImageViewCreateInfo info{.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO,
                                     .image = image_,
                                     .viewType = VK_IMAGE_VIEW_TYPE_2D,
                                     .format = format_,
                                     .subresourceRange = whole};
    view_ = {device_->handle(), vkCreateImageView, info, "making an image view"};
}

} // namespace lumivar::platform::gpu
