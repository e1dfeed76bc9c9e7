/*
 * Composites premultiplied sprite rows onto a float scanline, then turns the sums into 8-bit
 * pixels with grain. Rounding waits until `finish`, so stacked layers lose no precision in
 * between.
 */
#include "LumivarSenderKit/capture/pattern/Scanline.h"

namespace lumivar::sender {

LUMIVAR_ROW_LOOP void Scanline::over(std::span<const std::uint32_t> pixels, int left, float opacity) {
    const int end = std::min(left + int(pixels.size()), width());
    for (int x = std::max(left, 0); x < end; ++x) {
        const auto channel = [pixel = pixels[x - left]](int shift) {
            return float(std::int32_t(pixel >> shift & 255));
        };
        set(x, RGB{channel(16), channel(8), channel(0)} * opacity + at(x) * (1 - channel(24) * (opacity / 255)));
    }
}

LUMIVAR_ROW_LOOP void Scanline::finish(int y, std::uint32_t seed, std::uint32_t* pixels) const {
    // The row and seed shift the key, so equal seeds repeat the same grain. The offset spans -0.75
    // to 1.75: grain of ±1.25 plus the half that makes truncation round.
    const std::uint32_t rowKey = std::uint32_t(y) * 104729 + seed * 15485863;
    for (int x = 0, end = width(); x < end; ++x) {
        const float offset = grain(std::uint32_t(x) * 7919 + rowKey) * 2.5f + 0.5f;
        const auto level = [&](float value) { return std::uint32_t(std::clamp(std::int32_t(value + offset), 0, 255)); };
        pixels[x] = 0xFF000000 | level(r[x]) << 16 | level(g[x]) << 8 | level(b[x]);
    }
}

} // namespace lumivar::sender
