/*
 * Packs and unpacks mode 6 blocks bit by bit, and converts BC1 blocks to them. `decodeBlock` and
 * `makeMode6` walk the same fields in the same order, so a change to one needs the same change in
 * the other. The fields fill the block exactly: 7 bits of mode, 56 of endpoints, 2 of p bits and
 * 63 of indices make 128.
 */
#include "LumivarCore/wire/BC7.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace lumivar::BC7 {
namespace {

constexpr unsigned mode6 = 0x40;

/// The first pixel's index is stored without its top bit.
constexpr int indexBits(std::size_t pixel) {
    return pixel == 0 ? 3 : 4;
}

/// Fields follow one another from bit 0 of byte 0, each with its lowest bit first.
struct BitReader {
    std::span<const std::uint8_t> bytes;
    int position = 0;

    std::uint8_t take(int count) {
        int value = 0;
        for (int bit = 0; bit < count; ++bit, ++position)
            value |= (bytes[position / 8] >> position % 8 & 1) << bit;
        return static_cast<std::uint8_t>(value);
    }
};

struct BitWriter {
    Block block{};
    int position = 0;

    // Only sets bits, so it relies on the block starting out as zeros. Bits of `value` above
    // `count` are dropped.
    void put(unsigned value, int count) {
        for (int bit = 0; bit < count; ++bit, ++position)
            block[position / 8] |= (value >> bit & 1) << position % 8;
    }
};

struct Quantised {
    Endpoint endpoint{0, 0, 0, 127};
    std::uint8_t p = 0;
    int error = 0;
};

/// The nearest mode 6 endpoint to the RGB 5:6:5 colour that comes next. Its channels are all even or all odd.
Quantised takeColor(BitReader& reader) {
    std::array<Quantised, 2> candidates{{{.p = 0}, {.p = 1}}};
    // Blue comes first, because it lies in the lowest bits of a 5:6:5 colour.
    for (const int channel : {2, 1, 0}) {
        const int bits = channel == 1 ? 6 : 5;
        const int narrow = reader.take(bits);
        // Repeats the top bits at the bottom to fill 8 bits: a 5-bit 16 becomes 128 + 4 = 132, and
        // 31 becomes 255.
        const int wide = narrow << (8 - bits) | narrow >> (2 * bits - 8);
        for (auto& [endpoint, p, error] : candidates) {
            // An endpoint stands for twice its value plus p. For 132, p = 0 gives 66 and no error,
            // while p = 1 gives 65, which stands for 131. The clamp catches 255 with p = 0 and 0
            // with p = 1.
            endpoint[channel] = static_cast<std::uint8_t>(std::clamp((p ? wide - 1 : wide + 1) >> 1, 0, 127));
            error += std::abs(2 * endpoint[channel] + p - wide);
        }
    }
    const auto& [even, odd] = candidates;
    // Each of the three channels is exact for one p and off by one for the other, so the errors
    // never tie.
    return odd.error < even.error ? odd : even;
}

} // namespace

Pixels decodeBlock(std::span<const std::uint8_t, blockBytes> block) {
    Pixels pixels{};
    BitReader reader{block};
    if (reader.take(7) != mode6) {
        constexpr std::array<std::uint8_t, 4> magenta{255, 0, 255, 255};
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = magenta[i % 4];
        return pixels;
    }

    Endpoint e0{};
    Endpoint e1{};
    for (std::size_t channel = 0; channel < 4; ++channel) {
        e0[channel] = reader.take(7);
        e1[channel] = reader.take(7);
    }
    const int p0 = reader.take(1);
    const int p1 = reader.take(1);
    for (std::size_t pixel = 0; pixel < 16; ++pixel) {
        const int weight = weights4[reader.take(indexBits(pixel))];
        for (std::size_t channel = 0; channel < 4; ++channel) {
            pixels[4 * pixel + channel] =
                static_cast<std::uint8_t>(interp(2 * e0[channel] + p0, 2 * e1[channel] + p1, weight));
        }
    }
    return pixels;
}

Block makeMode6(const Endpoint& e0, const Endpoint& e1, std::uint8_t p0, std::uint8_t p1, const Indices& indices) {
    BitWriter writer;
    writer.put(mode6, 7);
    for (std::size_t channel = 0; channel < 4; ++channel) {
        writer.put(e0[channel], 7);
        writer.put(e1[channel], 7);
    }
    writer.put(p0, 1);
    writer.put(p1, 1);
    for (std::size_t pixel = 0; pixel < 16; ++pixel)
        writer.put(indices[pixel], indexBits(pixel));
    return writer.block;
}

Block fromBC1(std::span<const std::uint8_t, 8> block) {
    // The stream's BC1 puts its two inner colours at 21/64 and 43/64, which mode 6 has among its weights.
    constexpr std::array<std::uint8_t, 4> mode6Index{0, 15, 5, 10};

    BitReader reader{block};
    Quantised first = takeColor(reader);
    Quantised second = takeColor(reader);
    Indices indices{};
    for (std::uint8_t& index : indices)
        index = mode6Index[reader.take(2)];
    // The first index has no room for its top bit. Swapping the endpoints and mirroring the
    // indices keeps the colours, because the weights are symmetric: index 10 at 43/64 becomes 5 at
    // 21/64.
    if (indices[0] >= 8) {
        std::swap(first, second);
        for (std::uint8_t& index : indices)
            index = 15 - index;
    }
    return makeMode6(first.endpoint, second.endpoint, first.p, second.p, indices);
}

} // namespace lumivar::BC7
