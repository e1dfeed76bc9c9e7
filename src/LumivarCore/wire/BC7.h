#pragma once

#include <array>
#include <cstdint>
#include <span>

/// The block layouts in ordinary code, written to be read: the reference that the fast kernels are tested against.
/// The shaders of both sides take the same definitions from BC7.glsl.
namespace lumivar::BC7 {

inline constexpr int blockBytes = 16;

/// The weight of endpoint 1, in 64ths, for each 4-bit index.
inline constexpr std::array<int, 16> weights4{0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

using Block = std::array<std::uint8_t, blockBytes>;

/// Red, green, blue and alpha, 7 bits each.
using Endpoint = std::array<std::uint8_t, 4>;

/// One for each pixel, in raster order.
using Indices = std::array<std::uint8_t, 16>;

/// Red, green, blue and alpha of 16 pixels in raster order.
using Pixels = std::array<std::uint8_t, 64>;

/// One channel, `weight` 64ths of the way from `e0` to `e1`.
constexpr int interp(int e0, int e1, int weight) {
    return ((64 - weight) * e0 + weight * e1 + 32) >> 6;
}

/// The stream holds mode 6 only; a block of any other mode decodes to opaque magenta.
Pixels decodeBlock(std::span<const std::uint8_t, blockBytes> block);

/// The first index must be below 8, because its top bit is not stored.
Block makeMode6(const Endpoint& e0, const Endpoint& e1, std::uint8_t p0, std::uint8_t p1, const Indices& indices);

/// One BC1 block of the stream as the mode 6 block that the receiver shows for it.
Block fromBC1(std::span<const std::uint8_t, 8> block);

} // namespace lumivar::BC7
