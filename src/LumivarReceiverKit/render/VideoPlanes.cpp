/*
 * Holds one decoded picture and copies its three planes into GPU images when they are first asked
 * for. A new picture only clears the uploaded flag, so images of the same size and format are used
 * again.
 */
#include "LumivarReceiverKit/render/VideoPlanes.h"

namespace lumivar::receiver {

void VideoPlanes::show(platform::VideoPicture picture) {
    picture_ = std::move(picture);
    uploaded_ = false;
}

VideoPlanes::Range VideoPlanes::range() const {
    // One 8-bit level. Ten bits lie in the low bits of sixteen.
    const float level = picture_.tenBit ? 4 / 65535.0f : 1 / 255.0f;
    // In 8 bits, luma 16 becomes 0 and 235 becomes (235 - 16) / 219 = 1, while chroma 240 becomes
    // (240 - 128) / 224 = 0.5.
    return {16 * level, 1 / (219 * level), 128 * level, 1 / (224 * level)};
}

const std::array<gpu::ImageRef, 3>& VideoPlanes::images(gpu::CommandQueue& commands) {
    if (uploaded_) return images_;
    const VkFormat format = picture_.tenBit ? VK_FORMAT_R16_UNORM : VK_FORMAT_R8_UNORM;
    if (!commands.device()->supports(format, VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT))
        throw gpu::Error("this GPU cannot show video of that depth");

    for (std::size_t index = 0; index < images_.size(); ++index) {
        const auto& [data, bytesPerRow, size] = picture_.planes[index];
        gpu::ImageRef& image = images_[index];
        if (!image || image->size() != size || image->format() != format)
            image = commands.makeImage(format, size, VK_IMAGE_USAGE_SAMPLED_BIT);

        // The last row counts only up to its final sample, so no padding is read after it.
        const std::size_t bytes = bytesPerRow * (size.height - 1) + size.width * picture_.bytesPerSample();
        const gpu::Region whole{.area = Rect::of(size),
                                .rowPixels = static_cast<int>(bytesPerRow / picture_.bytesPerSample())};
        commands.copy(commands.stage(ByteSpan(data, bytes)), image, {&whole, 1});
    }
    // Set only once all three planes are recorded; after a throw the next call starts over.
    uploaded_ = true;
    return images_;
}

} // namespace lumivar::receiver
