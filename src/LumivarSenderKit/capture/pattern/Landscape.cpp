/*
 * Paints a landscape out of noise, row by row. The clouds are worked out once, on construction,
 * and later only shifted, while `setTime` recomputes the ridges for each moment; `draw` then
 * layers the scene from the sky forwards. `setTime` has to run before the first `draw`, because
 * the ridge tops are empty until then, and must not overlap one, because it rewrites what `draw`
 * reads.
 */
#include "LumivarSenderKit/capture/pattern/Landscape.h"

#include "Base/WorkerPool.h"
#include "LumivarSenderKit/capture/pattern/Noise.h"

namespace lumivar::sender {
namespace {

constexpr int octaves = 5;

// The weights run 1/2, 1/4 and so on to 1/32 and add up to 31/32, so octaves from 0 to 1 give a
// sum below 1.
template <class Octave>
float fractal(Octave octave) {
    float sum = 0;
    for (int level = 0; level < octaves; ++level)
        sum += octave(level, 1 << level) / float(2 << level);
    return sum;
}

/// From 0 to 1 at a place whose coordinates run from 0 to 1; the right edge joins the left.
float cloudCover(float x, float y) {
    constexpr int across = 4, down = 7;
    const float density = fractal([&](int level, int scale) {
        const float row = y * float(down * scale), share = smoothStep(row - std::floor(row));
        const auto along = [&](int line) {
            // The period joins the right edge to the left. The lines of the finest octave end at 7
            // * 16 = 112, well short of the 1000 between octaves, so no two octaves share a line.
            return noise(x * float(across * scale), 1000 * level + line, across * scale);
        };
        return along(int(row)) * (1 - share) + along(int(row) + 1) * share;
    });
    return smoothStep((density - 0.45f) * 3.2f) * smoothStep((0.62f - y) * 4);
}

} // namespace

Landscape::Landscape(Rect area) : area_(area), clouds_(std::size_t(2) * area.width * area.height) {
    WorkerPool::shared().forEach(area.height, [&](std::size_t y) {
        std::uint8_t* const row = &clouds_[2 * y * area.width];
        for (int x = 0; x < area.width; ++x) {
            const float cover = cloudCover(float(x) / float(area.width), float(y) / float(area.height));
            row[x] = row[area.width + x] = std::uint8_t(255 * cover);
        }
    });
}

void Landscape::setTime(float seconds, std::uint32_t frame) {
    const auto height = float(area_.height);
    frame_ = frame;
    // The remainder keeps the shift below one row's width, so shift plus column stays within the
    // doubled row.
    cloudShift_ = int(std::fmod(seconds * 0.07f * height, float(area_.width)));
    for (int k = 0; k < std::ssize(ridges_); ++k) {
        ridges_[k].resize(area_.width);
        for (int x = 0; x < area_.width; ++x) {
            // Measured in heights, the ridges scroll by 0.05, 0.1 and 0.2 of the height a second,
            // the nearest fastest.
            const float along = 2.4f * (float(x) / height + seconds * 0.05f * float(1 << k));
            const float rise =
                fractal([&](int level, int scale) { return noise(along * float(scale), 8 * k + level); });
            ridges_[k][x] = height * (0.72f + 0.13f * float(k) - 0.3f * rise);
        }
    }
}

LUMIVAR_ROW_LOOP void Landscape::draw(int y, std::span<const float> coverage, Scanline& line) const {
    constexpr RGB sunlight{255, 240, 200}, cloud{250, 205, 195}, haze{225, 150, 130};
    const int row = y - area_.y, left = area_.x, width = area_.width;
    const auto height = float(area_.height);
    const float depth = float(row) / height;

    const RGB sky = mix({52, 84, 160}, {255, 176, 118}, smoothStep(depth * 1.5f));
    const RGB far = mix({118, 92, 140}, haze, clampToUnit(depth - 0.5f));
    const RGB middle = mix({62, 58, 104}, haze, 0.6f * clampToUnit(depth - 0.65f));
    const RGB near = mix({26, 34, 60}, {10, 14, 28}, clampToUnit(4 * depth - 3));
    const float sunX = 0.7f * float(width), sunRadius = 0.07f * height, belowSun = float(row) - 0.4f * height;
    const std::uint8_t* const clouds = &clouds_[std::size_t(2) * row * width + cloudShift_];
    const std::uint32_t rowKey = std::uint32_t(y) * 9277 + frame_ * 26699;

#pragma GCC ivdep
    for (int x = 0; x < width; ++x) {
        const float fromSun = std::sqrt((float(x) - sunX) * (float(x) - sunX) + belowSun * belowSun);
        const float glow = sunRadius / (sunRadius + fromSun);
        RGB color = mix(sky, sunlight, clampToUnit(2.2f * glow * glow + clampToUnit(sunRadius - fromSun)));
        color = mix(color, cloud, float(clouds[x]) * (0.8f / 255));
        // A ridge's edge is softened over one pixel: with its top at 99.4, row 100 is covered by
        // 0.6 and row 101 wholly. Nearer ridges come later and so hide the further ones.
        color = mix(color, far, clampToUnit(float(row) - ridges_[0][x]));
        color = mix(color, middle, clampToUnit(float(row) - ridges_[1][x]));
        color = mix(color, near, clampToUnit(float(row) - ridges_[2][x]));
        const float speck = grain(std::uint32_t(left + x) * 1973 + rowKey) * 3;
        line.set(left + x, mix(line.at(left + x), color + RGB{speck, speck, speck}, coverage[x]));
    }
}

} // namespace lumivar::sender
