/*
 * Paints a rounded pane and its shadow into a sprite in advance, so that drawing it later is one
 * blend per row. The constructor derives each pixel from its distance to the pane's edge: the
 * shadow first, then the filling, a window's title bar, and the light rim last. The sprite exceeds
 * the pane by `shadowReach_` on each side, and positions count from the pane's corner, so they are
 * negative in the left and top margins.
 */
#include "LumivarSenderKit/capture/pattern/Panel.h"

#include "Base/WorkerPool.h"
#include "LumivarSenderKit/capture/pattern/Noise.h"

namespace lumivar::sender {
namespace {

/// A colour that is already multiplied by its alpha.
struct Paint {
    RGB color;
    float alpha = 0;

    // Layers go on from the bottom up. On an empty paint, black with a share of 0.4 and then white
    // with 0.5 give an alpha of 0.7 and a level of 127.5.
    void add(RGB top, float share) {
        color = mix(color, top, share);
        alpha += (1 - alpha) * share;
    }

    std::uint32_t packed() const {
        const auto level = [](float value) { return std::uint32_t(value + 0.5f); };
        return level(255 * alpha) << 24 | level(color.r) << 16 | level(color.g) << 8 | level(color.b);
    }
};

void addTitleBar(Paint& paint, int bar, int x, int y, float inside) {
    constexpr RGB dots[] = {{255, 95, 87}, {254, 188, 46}, {40, 200, 64}};
    paint.add({48, 50, 64}, inside);
    for (int k = 0; k < std::ssize(dots); ++k) {
        const RectF dot{bar * (0.45 + 0.62 * k), bar * 0.31, bar * 0.38, bar * 0.38};
        paint.add(dots[k], clampToUnit(0.5f - distanceOutside(dot, dot.width / 2, x, y)));
    }
}

} // namespace

// Measures to the box shrunk by the radius and then takes the radius off, which rounds the
// corners. For a 100 by 50 box at the origin with radius 10, pixel (104, 25) has dx 14.5 and dy
// -14.5, so it lies 4.5 outside.
float distanceOutside(const RectF& box, double radius, int x, int y) {
    const double dx = std::abs(x + 0.5 - box.x - box.width / 2) - box.width / 2 + radius;
    const double dy = std::abs(y + 0.5 - box.y - box.height / 2) - box.height / 2 + radius;
    return float((dx > 0 && dy > 0 ? std::sqrt(dx * dx + dy * dy) : std::max(dx, dy)) - radius);
}

Panel::Panel(const PatternLayout& layout, Size size, Kind kind) : shadowReach_(std::max(layout.pixels(0.03), 1)) {
    constexpr RGB white{255, 255, 255};
    const RectF pane{0, 0, double(size.width), double(size.height)};
    const RectF shadow = pane.translated(0, shadowReach_ / 3.0);
    const auto rimWidth = float(std::max(layout.unit * 0.0012, 1.0));

    const auto paintAt = [&](int x, int y) {
        const float outside = distanceOutside(pane, layout.radius, x, y), inside = clampToUnit(0.5f - outside);
        const float top = clampToUnit(1 - float(y) / float(size.height));
        Paint paint;
        // The shadow ends 0.65 of the reach outside its own box, which hangs a third of the reach
        // lower. Together that is 0.98, so it fades out just before the sprite ends.
        paint.add({}, 0.4f * smoothStep(0.5f - distanceOutside(shadow, layout.radius, x, y) / (1.3f * shadowReach_)));
        if (kind == Kind::glass) {
            paint.add(mix({28, 32, 54}, {96, 106, 140}, top), 0.5f * inside);
        } else {
            paint.add({24, 25, 34}, 0.94f * inside);
            if (y < layout.bar) addTitleBar(paint, layout.bar, x, y, inside);
        }
        paint.add(white, inside * clampToUnit(outside + rimWidth + 0.5f) * (0.1f + 0.2f * top));
        return paint.packed();
    };

    sprite_.size = {size.width + 2 * shadowReach_, size.height + 2 * shadowReach_};
    sprite_.pixels.resize(std::size_t(sprite_.size.width) * sprite_.size.height);
    WorkerPool::shared().forEach(sprite_.size.height, [&](std::size_t y) {
        for (int x = 0; x < sprite_.size.width; ++x)
            sprite_.pixels[y * sprite_.size.width + x] = paintAt(x - shadowReach_, int(y) - shadowReach_);
    });
}

} // namespace lumivar::sender
