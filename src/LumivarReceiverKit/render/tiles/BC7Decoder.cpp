#include "LumivarReceiverKit/render/tiles/BC7Decoder.h"

#include "LumivarCore/wire/BC7.h"
#include "LumivarReceiverKit/render/PixelView.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

namespace lumivar::receiver {
namespace {

__extension__ using Bits128 = unsigned __int128;

/// A block's fields follow one another from bit 0 of byte 0, each with its lowest bit first.
struct BitReader {
    Bits128 rest;

    /// Up to 63 bits.
    std::uint64_t take(int count) {
        const auto value = static_cast<std::uint64_t>(rest) & ((std::uint64_t{1} << count) - 1);
        rest >>= count;
        return value;
    }
};

/// The fields of a mode after its mode bits, in the order that they follow one another; their widths in bits.
struct Layout {
    int subsets;
    int partitionBits;
    int rotationBits;
    int selectionBits;
    int colourBits;
    int alphaBits;
    /// A p-bit for each endpoint, or one that both endpoints of a subset share, below every channel's other bits.
    int endpointPBits;
    int sharedPBits;
    int indexBits;
    int secondaryIndexBits;
};

constexpr std::array<Layout, 8> layouts{{
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0},
    {2, 6, 0, 0, 6, 0, 0, 1, 3, 0},
    {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0},
    {1, 0, 2, 1, 5, 6, 0, 0, 2, 3},
    {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0},
    {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
}};

/// For each partition into two subsets, bit k is the subset of pixel k.
constexpr std::array<std::uint16_t, 64> twoSubsets{
    0xcccc, 0x8888, 0xeeee, 0xecc8, 0xc880, 0xfeec, 0xfec8, 0xec80, 0xc800, 0xffec, 0xfe80, 0xe800, 0xffe8,
    0xff00, 0xfff0, 0xf000, 0xf710, 0x008e, 0x7100, 0x08ce, 0x008c, 0x7310, 0x3100, 0x8cce, 0x088c, 0x3110,
    0x6666, 0x366c, 0x17e8, 0x0ff0, 0x718e, 0x399c, 0xaaaa, 0xf0f0, 0x5a5a, 0x33cc, 0x3c3c, 0x55aa, 0x9696,
    0xa55a, 0x73ce, 0x13c8, 0x324c, 0x3bdc, 0x6996, 0xc33c, 0x9966, 0x0660, 0x0272, 0x04e4, 0x4e40, 0x2720,
    0xc936, 0x936c, 0x39c6, 0x639c, 0x9336, 0x9cc6, 0x817e, 0xe718, 0xccf0, 0x0fcc, 0x7744, 0xee22,
};

/// For each partition into three subsets, bits 2k and 2k + 1 hold the subset of pixel k. Mode 0 has the first 16.
constexpr std::array<std::uint32_t, 64> threeSubsets{
    0xaa685050, 0x6a5a5040, 0x5a5a4200, 0x5450a0a8, 0xa5a50000, 0xa0a05050, 0x5555a0a0, 0x5a5a5050,
    0xaa550000, 0xaa555500, 0xaaaa5500, 0x90909090, 0x94949494, 0xa4a4a4a4, 0xa9a59450, 0x2a0a4250,
    0xa5945040, 0x0a425054, 0xa5a5a500, 0x55a0a0a0, 0xa8a85454, 0x6a6a4040, 0xa4a45000, 0x1a1a0500,
    0x0050a4a4, 0xaaa59090, 0x14696914, 0x69691400, 0xa08585a0, 0xaa821414, 0x50a4a450, 0x6a5a0200,
    0xa9a58000, 0x5090a0a8, 0xa8a09050, 0x24242424, 0x00aa5500, 0x24924924, 0x24499224, 0x50a50a50,
    0x500aa550, 0xaaaa4444, 0x66660000, 0xa5a0a5a0, 0x50a050a0, 0x69286928, 0x44aaaa44, 0x66666600,
    0xaa444444, 0x54a854a8, 0x95809580, 0x96969600, 0xa85454a8, 0x80959580, 0xaa141414, 0x96960000,
    0xaaaa1414, 0xa05050a0, 0xa0a5a5a0, 0x96000000, 0x40804080, 0xa9a8a9a8, 0xaaaaaa44, 0x2a4a5254,
};

/// In each subset one pixel, its anchor, has an index whose top bit is 0 and not stored. The first subset's anchor is
/// pixel 0; these are those of the others, for each partition.
// clang-format off
constexpr std::array<std::uint8_t, 64> secondAnchorOfTwo{
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15,  2,  8,  2,  2,  8,  8, 15,  2,  8,  2,  2,  8,  8,  2,  2,
    15, 15,  6,  8,  2,  8, 15, 15,  2,  8,  2,  2,  2, 15, 15,  6,
     6,  2,  6,  8, 15, 15,  2,  2, 15, 15, 15, 15, 15,  2,  2, 15,
};
constexpr std::array<std::uint8_t, 64> secondAnchorOfThree{
     3,  3, 15, 15,  8,  3, 15, 15,  8,  8,  6,  6,  6,  5,  3,  3,
     3,  3,  8, 15,  3,  3,  6, 10,  5,  8,  8,  6,  8,  5, 15, 15,
     8, 15,  3,  5,  6, 10,  8, 15, 15,  3, 15,  5, 15, 15, 15, 15,
     3, 15,  5,  5,  5,  8,  5, 10,  5, 10,  8, 13, 15, 12,  3,  3,
};
constexpr std::array<std::uint8_t, 64> thirdAnchorOfThree{
    15,  8,  8,  3, 15, 15,  3,  8, 15, 15, 15, 15, 15, 15, 15,  8,
    15,  8, 15,  3, 15,  8, 15,  8,  3, 15,  6, 10, 15, 15, 10,  8,
    15,  3, 15, 10, 10,  8,  9, 10,  6, 15,  8, 15,  3,  6,  6,  8,
    15,  3, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,  3, 15, 15,  8,
};
// clang-format on

/// The weight of endpoint 1, in 64ths, for each index of 2, 3 and 4 bits.
constexpr std::array<std::array<int, 16>, 5> weights{{
    {},
    {},
    {0, 21, 43, 64},
    {0, 9, 18, 27, 37, 46, 55, 64},
    BC7::weights4,
}};

/// An 8-bit channel from its top `bits` bits, which are repeated below themselves.
constexpr int widen(int value, int bits) {
    value <<= 8 - bits;
    return value | value >> bits;
}

/// Indices of `bits` each, pixel k's at bit k × `bits`, from the stored ones, where the anchor pixel's index lacks its
/// top bit. Anchors are put back in rising order, as each shifts the indices after it.
constexpr std::uint64_t withAnchor(std::uint64_t stored, int pixel, int bits) {
    const int top = pixel * bits + bits - 1;
    const std::uint64_t below = (std::uint64_t{1} << top) - 1;
    return (stored & below) | (stored & ~below) << 1;
}

/// Red, green, blue and alpha.
using Channels = std::array<int, 4>;

/// A mode's layout as constants, so that its loops unroll and its branches fall away.
template <int mode>
std::array<std::uint32_t, 16> decodeMode(Bits128 bits) {
    constexpr Layout layout = layouts[mode];
    constexpr int endCount = 2 * layout.subsets;
    constexpr int pBits = layout.endpointPBits + layout.sharedPBits;
    BitReader reader{bits >> (mode + 1)};
    const auto partition = static_cast<std::size_t>(reader.take(layout.partitionBits));
    const int rotation = static_cast<int>(reader.take(layout.rotationBits));
    const bool colourFromSecondary = reader.take(layout.selectionBits);

    // Endpoint e of subset s is endpoints[2 * s + e]. Each channel has the values of all endpoints in turn.
    std::array<Channels, endCount> endpoints{};
    for (std::size_t channel = 0; channel < 4; ++channel) {
        for (Channels& endpoint : endpoints)
            endpoint[channel] = static_cast<int>(reader.take(channel < 3 ? layout.colourBits : layout.alphaBits));
    }
    for (int end = 0, p = 0; pBits && end < endCount; ++end) {
        if (layout.endpointPBits || end % 2 == 0) p = static_cast<int>(reader.take(1));
        for (int& value : endpoints[end])
            value = value << 1 | p;
    }
    for (Channels& endpoint : endpoints) {
        for (std::size_t channel = 0; channel < 3; ++channel)
            endpoint[channel] = widen(endpoint[channel], layout.colourBits + pBits);
        // Alpha is not shown, unless a rotation makes a colour of it.
        endpoint[3] = layout.alphaBits ? widen(endpoint[3], layout.alphaBits + pBits) : 255;
    }

    std::uint64_t primary = withAnchor(reader.take(16 * layout.indexBits - layout.subsets), 0, layout.indexBits);
    if constexpr (layout.subsets == 2) {
        primary = withAnchor(primary, secondAnchorOfTwo[partition], layout.indexBits);
    } else if constexpr (layout.subsets == 3) {
        const auto [second, third] = std::minmax(secondAnchorOfThree[partition], thirdAnchorOfThree[partition]);
        primary = withAnchor(withAnchor(primary, second, layout.indexBits), third, layout.indexBits);
    }
    std::uint64_t secondary = 0;
    if constexpr (layout.secondaryIndexBits > 0)
        secondary = withAnchor(reader.take(16 * layout.secondaryIndexBits - 1), 0, layout.secondaryIndexBits);

    const auto subsetOf = [&](int pixel) -> std::size_t {
        if constexpr (layout.subsets == 2) return twoSubsets[partition] >> pixel & 1;
        if constexpr (layout.subsets == 3) return threeSubsets[partition] >> 2 * pixel & 3;
        return 0;
    };
    // With two sets of indices, one is for the colour and the other for alpha, as the selection bit says.
    const int colourBits = colourFromSecondary ? layout.secondaryIndexBits : layout.indexBits;
    const std::uint64_t colourIndices = colourFromSecondary ? secondary : primary;
    const int alphaBits =
        layout.secondaryIndexBits && !colourFromSecondary ? layout.secondaryIndexBits : layout.indexBits;
    const std::uint64_t alphaIndices = layout.secondaryIndexBits && !colourFromSecondary ? secondary : primary;

    // Each subset's colours, as many as its indices tell apart, are worked out once for the pixels that share them.
    std::array<std::uint32_t, 3 * 8> palette;
    for (std::size_t subset = 0; subset < layout.subsets; ++subset) {
        const Channels& from = endpoints[2 * subset];
        const Channels& to = endpoints[2 * subset + 1];
        for (int index = 0; index < 1 << colourBits; ++index) {
            const int weight = weights[colourBits][index];
            const auto mix = [&](std::size_t channel) { return BC7::interp(from[channel], to[channel], weight); };
            palette[subset << colourBits | index] =
                opaqueBlack | static_cast<std::uint32_t>(mix(0) << 16 | mix(1) << 8 | mix(2));
        }
    }
    std::array<std::uint32_t, 16> pixels;
    for (int pixel = 0; pixel < 16; ++pixel) {
        const std::size_t subset = subsetOf(pixel);
        const auto index = colourIndices >> pixel * colourBits & ((1u << colourBits) - 1);
        std::uint32_t colour = palette[subset << colourBits | index];
        if (layout.rotationBits && rotation > 0) {
            // Rotation swaps alpha with red, green or blue, so that the channel with its own indices can be any.
            const auto alphaIndex = alphaIndices >> pixel * alphaBits & ((1u << alphaBits) - 1);
            const int alpha =
                BC7::interp(endpoints[2 * subset][3], endpoints[2 * subset + 1][3], weights[alphaBits][alphaIndex]);
            const int shift = 8 * (3 - rotation);
            colour = (colour & ~(0xffu << shift)) | static_cast<std::uint32_t>(alpha) << shift;
        }
        pixels[pixel] = colour;
    }
    return pixels;
}

template <std::size_t... modes>
constexpr auto decodersOf(std::index_sequence<modes...>) {
    return std::array{&decodeMode<modes>...};
}

constexpr auto decoders = decodersOf(std::make_index_sequence<layouts.size()>());

} // namespace

std::array<std::uint32_t, 16> decodeBC7(const std::uint8_t* block) {
    if (block[0] == 0) {
        std::array<std::uint32_t, 16> black;
        black.fill(opaqueBlack);
        return black;
    }
    Bits128 bits;
    std::memcpy(&bits, block, sizeof bits);
    return decoders[static_cast<std::size_t>(std::countr_zero(block[0]))](bits);
}

} // namespace lumivar::receiver
