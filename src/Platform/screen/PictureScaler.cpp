/*
 * Rescales the changed parts of a picture with pixman. A caller first maps a changed source area
 * to the target pixels it influences, then has those areas computed, cut into bands that a worker
 * pool shares out. Each band is sampled with the transform of the whole picture, so its pixels
 * come out as if everything had been scaled at once.
 */
#include "Platform/screen/PictureScaler.h"

#include "Base/WorkerPool.h"

#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace lumivar::platform {
namespace {

constexpr int bandHeight = 64;

using Image = std::unique_ptr<pixman_image_t, decltype(&pixman_image_unref)>;

Image wrap(const std::uint8_t* pixels, Size size) {
    auto* words = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(pixels));
    return {pixman_image_create_bits(PIXMAN_x8r8g8b8, size.width, size.height, words, size.width * 4),
            pixman_image_unref};
}

// Source pixels per target pixel in 16.16 fixed point: 3840 to 1920 gives 2.0, which is 131072.
pixman_fixed_t step(int source, int target) {
    return static_cast<pixman_fixed_t>(std::lround(static_cast<double>(source) / target * pixman_fixed_1));
}

/// Bilinear sampling is several times faster than any other, but skips pixels once it shrinks by more than half.
void chooseFilter(pixman_image_t* image, pixman_fixed_t stepX, pixman_fixed_t stepY) {
    // The larger step decides for both axes, so shrinking strongly in one direction alone already
    // takes the box filter.
    if (std::max(stepX, stepY) <= 2 * pixman_fixed_1) {
        pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        return;
    }
    constexpr int phaseBits = 3;
    int count = 0;
    const std::unique_ptr<pixman_fixed_t, decltype(&std::free)> weights(
        pixman_filter_create_separable_convolution(&count, stepX, stepY, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
                                                   PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, phaseBits, phaseBits),
        std::free);
    // Pixman copies the weights, so they may be freed on return.
    pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, weights.get(), count);
}

} // namespace

Rect PictureScaler::affectedBy(Rect area) const {
    const double x = static_cast<double>(target_.width) / source_.width;
    const double y = static_cast<double>(target_.height) / source_.height;
    // The filters reach one pixel of the source or one of the target, whichever is larger.
    const auto before = [](int edge, double ratio) { return static_cast<int>(std::floor((edge - 1) * ratio)) - 1; };
    // Rounding outwards with a pixel to spare: at ratio 0.5 the source columns 64 to 128 give 30
    // to 66, not 32 to 64.
    const auto after = [](int edge, double ratio) { return static_cast<int>(std::ceil((edge + 1) * ratio)) + 1; };
    return Rect::between(before(area.x, x), before(area.y, y), after(area.right(), x), after(area.bottom(), y))
        .intersected(Rect::of(target_));
}

void PictureScaler::scale(const std::uint8_t* source, std::uint8_t* target, std::span<const Rect> areas) const {
    std::vector<Rect> bands;
    for (const Rect& area : areas)
        for (int y = area.y; y < area.bottom(); y += bandHeight)
            bands.push_back(Rect{area.x, y, area.width, bandHeight}.intersected(area));
    WorkerPool::shared().forEach(bands.size(), [&](std::size_t index) { scaleBand(source, target, bands[index]); });
}

void PictureScaler::scaleBand(const std::uint8_t* source, std::uint8_t* target, Rect band) const {
    // Threads may share pixels, but not the images that describe them.
    const Image from = wrap(source, source_);
    const Image to = wrap(target, target_);
    if (!from || !to) return;

    const pixman_fixed_t stepX = step(source_.width, target_.width);
    const pixman_fixed_t stepY = step(source_.height, target_.height);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, stepX, stepY);
    pixman_image_set_transform(from.get(), &transform);
    // Samples beyond the border repeat the edge pixel; without this they would count as
    // transparent black and darken the rim.
    pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);
    chooseFilter(from.get(), stepX, stepY);
    // The source position is given before the transform, in target coordinates, hence the same
    // band.x and band.y twice.
    pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), band.x, band.y, 0, 0, band.x, band.y,
                             band.width, band.height);
}

} // namespace lumivar::platform
