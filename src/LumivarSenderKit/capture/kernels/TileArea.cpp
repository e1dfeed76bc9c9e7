#include "LumivarSenderKit/capture/kernels/TileArea.h"

#include <algorithm>
#include <cstring>

namespace lumivar::sender {
namespace {

constexpr std::uint32_t opaque = 0xFF000000;
constexpr int pixelsPerCacheLine = 16;
constexpr std::uint32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

std::uint32_t dithered(std::uint32_t tenBitPixel, std::uint32_t threshold) {
    // The floor of 255 v / 1023 + (threshold + 1/2) / 16 + 1/10000, in 32736ths. The last term lifts the sums that
    // fall three 32736ths short of a whole level (v 128, 469 and 810 at threshold 1), as the float form does.
    constexpr std::uint32_t lift = 3;
    const auto level = [&](int shift) {
        return ((tenBitPixel >> shift & 1023) * 255 * 32 + (2 * threshold + 1) * 1023 + lift) / (1023 * 32);
    };
    return level(20) << 16 | level(10) << 8 | level(0);
}

} // namespace

TileArea::TileArea(const TileGeometry& geometry, std::uint32_t tile) {
    const int blockX = int(tile) % geometry.tilesX() * strips, blockY = int(tile) / geometry.tilesX() * strips;
    origin_ = {4 * blockX, 4 * blockY};
    blocks_ = {std::min(geometry.blocksX() - blockX, strips), std::min(geometry.blocksY() - blockY, strips)};
}

void TileArea::read(const PixelBuffer& frame, int row, PixelStrip& strip) const {
    const int width = std::min(frame.size.width - origin_.x, PixelStrip::width);
    const auto source = [&](int y, int x) { return frame.row(y) + (origin_.x + x) * PixelBuffer::bytesPerPixel; };

    for (int line = 0; line < PixelStrip::height; ++line) {
        const int y = std::min(origin_.y + row * PixelStrip::height + line, frame.size.height - 1);
        // Rows this short and far apart defeat the processor's own prefetching.
        for (int x = 0; x < width && y + PixelStrip::height < frame.size.height; x += pixelsPerCacheLine)
            __builtin_prefetch(source(y + PixelStrip::height, x));

        auto& pixels = strip.rows[line];
        std::memcpy(pixels, source(y, 0), width * PixelBuffer::bytesPerPixel);
        if (frame.format == PixelBuffer::Format::bgr10a2) {
            for (int x = 0; x < width; ++x)
                pixels[x] = dithered(pixels[x], bayer[y % 4][x % 4]);
        }
        std::fill(pixels + width, pixels + PixelStrip::width, pixels[width - 1]);
        for (std::uint32_t& pixel : pixels)
            pixel |= opaque;
    }
}

} // namespace lumivar::sender
