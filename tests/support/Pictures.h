/*
 * Paints small test pictures and compares them, using four bytes per pixel of which the colour
 * takes three.
 */
#pragma once

#include "Base/PixelBuffer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace lumivar::test {

/// 0xRRGGBB.
inline std::uint32_t colorAt(const PixelBuffer& picture, int x, int y) {
    std::uint32_t pixel;
    // Copying the bytes avoids reading a `uint32_t` through a byte pointer; the mask then drops
    // the top byte.
    std::memcpy(&pixel, picture.row(y) + x * PixelBuffer::bytesPerPixel, sizeof pixel);
    return pixel & 0xFFFFFF;
}

inline PixelBuffer flatPicture(Size size, std::uint32_t color) {
    return PixelBuffer::paint(size, [&](int, int) { return color; });
}

inline PixelBuffer noisePicture(Size size, unsigned seed) {
    // The same seed gives the same picture, so a failure can be repeated.
    std::mt19937 random(seed);
    return PixelBuffer::paint(size, [&](int, int) { return std::uint32_t(random()); });
}

inline PixelBuffer withPatch(const PixelBuffer& picture, Rect patch, std::uint32_t color) {
    return PixelBuffer::paint(picture.size, [&](int x, int y) {
        return patch.contains({x, y}) ? color : colorAt(picture, x, y);
    });
}

/// How alike two pictures of one size are, in dB; infinite when they are equal.
inline double psnr(const PixelBuffer& first, const PixelBuffer& second) {
    double error = 0;
    for (int y = 0; y < first.size.height; ++y) {
        const std::uint8_t *a = first.row(y), *b = second.row(y);
        // Skips the fourth byte of each pixel, which holds no colour. The second picture must be
        // at least as large as the first.
        for (int i = 0; i < 4 * first.size.width; ++i)
            if (i % 4 != 3) error += (a[i] - b[i]) * (a[i] - b[i]);
    }
    // If every channel is off by 1, the error equals the number of channels, which gives 10 *
    // log10(65025), about 48.1 dB. Equal pictures divide by zero, which is infinity in floating
    // point.
    return 10 * std::log10(255.0 * 255 * 3 * first.size.width * first.size.height / error);
}

} // namespace lumivar::test
