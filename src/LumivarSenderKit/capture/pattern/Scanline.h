#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

/// Compiles a loop for each vector width, and has the loader pick. ThreadSanitizer is not ready by then.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define LUMIVAR_ROW_LOOP [[gnu::target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")]]
#else
#define LUMIVAR_ROW_LOOP
#endif

namespace lumivar::sender {

/// Channels from 0 to 255.
struct RGB {
    float r = 0, g = 0, b = 0;

    friend RGB operator+(RGB x, RGB y) { return {x.r + y.r, x.g + y.g, x.b + y.b}; }
    friend RGB operator*(RGB x, float factor) { return {x.r * factor, x.g * factor, x.b * factor}; }
};

inline RGB mix(RGB from, RGB to, float share) {
    return from * (1 - share) + to * share;
}

inline float clampToUnit(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

constexpr std::uint32_t ihash(std::uint32_t x) {
    x = (x ^ x >> 16) * 0x7feb352d;
    x = (x ^ x >> 15) * 0x846ca68b;
    return x ^ x >> 16;
}

/// From -0.5 to 0.5.
inline float grain(std::uint32_t key) {
    return float(std::int32_t(ihash(key) & 255)) * (1.0f / 255) - 0.5f;
}

/// One row of a picture while it is drawn, channel by channel so that loops over it vectorise. Used by one thread.
class Scanline {
public:
    explicit Scanline(int width) : r(width), g(width), b(width) {}

    int width() const { return int(r.size()); }
    RGB at(int x) const { return {r[x], g[x], b[x]}; }
    void set(int x, RGB color) { r[x] = color.r, g[x] = color.g, b[x] = color.b; }
    /// Does nothing outside the row.
    void blend(int x, RGB color, float share) {
        if (x >= 0 && x < width()) set(x, mix(at(x), color, share));
    }

    /// Lays a sprite's row over this one from `left` on, as far as it fits.
    void over(std::span<const std::uint32_t> pixels, int left, float opacity = 1);

    /// Adds the grain of row `y` and writes opaque pixels.
    void finish(int y, std::uint32_t seed, std::uint32_t* pixels) const;

    std::vector<float> r, g, b;
};

} // namespace lumivar::sender
