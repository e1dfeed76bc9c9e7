/*
 * Blends an overlay into the drawable in main memory, row by row. The area is first clipped to the
 * overlay's pixels; an image of the frame's own size is then read directly, and any other is
 * stretched into a temporary buffer before the same blend runs.
 */
#include "LumivarReceiverKit/render/present/OverlayBlend.h"

#include "LumivarReceiverKit/render/RenderGeometry.h"
#include "LumivarReceiverKit/render/Vectorised.h"
#include "LumivarReceiverKit/render/present/Resampler.h"

namespace lumivar::receiver {
namespace {

constexpr std::uint32_t evenChannels = 0x00ff00ff;

/// Each channel times `share` / 255, rounded; two channels to a multiplication.
[[gnu::always_inline]] inline std::uint32_t scaled(std::uint32_t pixel, std::uint32_t share) {
    const auto pair = [share](std::uint32_t channels) {
        // Each 16-bit lane holds at most 255 * 255 + 128 = 65153, so nothing carries into its
        // neighbour. For channel 200 and share 128 it holds 25728, and the next line gives (25728
        // + 100) >> 8 = 100.
        const std::uint32_t product = (channels & evenChannels) * share + 0x00800080;
        return (product + (product >> 8 & evenChannels)) >> 8 & evenChannels;
    };
    return pair(pixel) | pair(pixel >> 8) << 8;
}

LUMIVAR_VECTORISED void blendRow(const std::uint32_t* source, int count, std::uint32_t opacity,
                                 std::uint32_t* __restrict target) {
    for (int x = 0; x < count; ++x) {
        // Colour and alpha are scaled alike, as the source is premultiplied. While no channel
        // exceeds its pixel's alpha, the sum below stays within 255 and cannot spill into the next
        // channel.
        const std::uint32_t above = scaled(source[x], opacity);
        target[x] = above + scaled(target[x], 255 - (above >> 24));
    }
}

} // namespace

void blendOverlay(const Overlay& overlay, Rect area, PixelView drawable) {
    const Rect covered = RenderGeometry::pixelsCovered(overlay.frame);
    area = area.intersected(covered);
    if (area.empty()) return;

    const auto& [size, pixels] = *overlay.image;
    const ConstPixelView image{pixels.data(), size.width};
    const auto blend = [&, opacity = static_cast<std::uint32_t>(overlay.opacity * 255 + 0.5f)](ConstPixelView source) {
        for (int y = 0; y < area.height; ++y)
            blendRow(source.row(y), area.width, opacity, drawable.from(area.origin()).row(y));
    };
    if (overlay.frame.size() == SizeF{double(size.width), double(size.height)})
        return blend(image.from({area.x - covered.x, area.y - covered.y}));

    // A cover is a single pixel stretched over the whole window, so one row serves for all.
    const int rows = size.height == 1 ? 1 : area.height;
    const Resampler resampler(size, overlay.frame, {area.x, area.y, area.width, rows}, Resampler::Filter::bilinear);
    std::vector<std::uint32_t> stretched(pixelCount({area.width, rows}));
    resampler.run(image.from(resampler.sourceArea().origin()), {stretched.data(), area.width});
    // A row stride of 0 makes every `y` read the same single row.
    blend({stretched.data(), rows == 1 ? 0 : area.width});
}

} // namespace lumivar::receiver
