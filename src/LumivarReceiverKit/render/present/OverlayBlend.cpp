#include "LumivarReceiverKit/render/present/OverlayBlend.h"

#include "LumivarReceiverKit/render/Vectorised.h"

#include <cmath>

namespace lumivar::receiver {
namespace {

constexpr std::uint32_t evenChannels = 0x00ff00ff;

/// Each channel times `share` / 255, rounded; two channels to a multiplication.
[[gnu::always_inline]] inline std::uint32_t scaled(std::uint32_t pixel, std::uint32_t share) {
    const auto pair = [share](std::uint32_t channels) {
        const std::uint32_t product = (channels & evenChannels) * share + 0x00800080;
        return (product + (product >> 8 & evenChannels)) >> 8 & evenChannels;
    };
    return pair(pixel) | pair(pixel >> 8) << 8;
}

LUMIVAR_VECTORISED void blendRow(const std::uint32_t* source, int count, std::uint32_t opacity,
                                 std::uint32_t* __restrict target) {
    for (int x = 0; x < count; ++x) {
        const std::uint32_t above = scaled(source[x], opacity);
        target[x] = above + scaled(target[x], 255 - (above >> 24));
    }
}

/// Where a pixel's centre falls between two of the image's, along one axis.
struct Tap {
    int first;
    int second;
    std::uint32_t share;

    Tap(int pixel, double origin, double length, int texels) {
        const double position = std::clamp((pixel + 0.5 - origin) / length * texels - 0.5, 0.0, texels - 1.0);
        first = static_cast<int>(position);
        second = std::min(first + 1, texels - 1);
        share = static_cast<std::uint32_t>((position - first) * 255 + 0.5);
    }

    std::uint32_t mix(std::uint32_t a, std::uint32_t b) const { return scaled(a, 255 - share) + scaled(b, share); }
};

} // namespace

void blendOverlay(const Overlay& overlay, Rect area, PixelView drawable) {
    const RectF& frame = overlay.frame;
    const auto firstCentreFrom = [](double edge) { return static_cast<int>(std::ceil(edge - 0.5)); };
    const Rect covered = Rect::between(firstCentreFrom(frame.x), firstCentreFrom(frame.y),
                                       firstCentreFrom(frame.right()), firstCentreFrom(frame.bottom()));
    area = area.intersected(covered);
    if (area.empty()) return;

    const auto& [size, pixels] = *overlay.image;
    const auto opacity = static_cast<std::uint32_t>(overlay.opacity * 255 + 0.5f);
    const auto imageRow = [&](int y) { return pixels.data() + std::ptrdiff_t{y} * size.width; };
    if (frame.size() == SizeF{double(size.width), double(size.height)}) {
        for (int y = area.y; y < area.bottom(); ++y)
            blendRow(imageRow(y - covered.y) + (area.x - covered.x), area.width, opacity, drawable.row(y) + area.x);
        return;
    }

    std::vector<Tap> columns;
    for (int x = area.x; x < area.right(); ++x)
        columns.emplace_back(x, frame.x, frame.width, size.width);
    std::vector<std::uint32_t> stretched(columns.size());
    for (int y = area.y; y < area.bottom(); ++y) {
        // A cover is a single pixel stretched over the whole window.
        if (y == area.y || size.height > 1) {
            const Tap row(y, frame.y, frame.height, size.height);
            const std::uint32_t *upper = imageRow(row.first), *lower = imageRow(row.second);
            std::ranges::transform(columns, stretched.begin(), [&](const Tap& column) {
                return row.mix(column.mix(upper[column.first], upper[column.second]),
                               column.mix(lower[column.first], lower[column.second]));
            });
        }
        blendRow(stretched.data(), area.width, opacity, drawable.row(y) + area.x);
    }
}

} // namespace lumivar::receiver
