#include "LumivarReceiverKit/render/tiles/BlockExpansion.h"

#include "LumivarReceiverKit/render/Vectorised.h"
#include "LumivarReceiverKit/render/tiles/BC7Decoder.h"

#include <array>
#include <cstring>

namespace lumivar::receiver {
namespace {

/// Two rows of a block, one pixel in each lane.
using Lanes = std::uint32_t __attribute__((vector_size(32)));

/// A block's two colours as 0xRRGGBB.
struct Endpoints {
    std::uint32_t from;
    std::uint32_t to;
};

template <class Word>
[[gnu::always_inline]] inline Word load(const std::uint8_t* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

/// Where a block's pixels go: the picture, and perhaps a second place.
struct Targets {
    PixelView picture;
    PixelView mirror;

    Targets from(Point origin) const { return {picture.from(origin), mirror.pixels ? mirror.from(origin) : mirror}; }
};

[[gnu::always_inline]] inline void storeRow(const void* pixels, std::size_t bytes, const Targets& targets, int y) {
    std::memcpy(targets.picture.row(y), pixels, bytes);
    if (targets.mirror.pixels) std::memcpy(targets.mirror.row(y), pixels, bytes);
}

/// `BC7::interp` for eight pixels. Red and blue share a multiplication, each in its own half of the word: what a
/// falling blue borrows from red is paid back by the time that the sum is complete.
[[gnu::always_inline]] inline void storeRows(Endpoints ends, Lanes weights, const Targets& target) {
    constexpr std::uint32_t redBlue = 0xff00ff, green = 0x00ff00;
    const auto mixed = [&](std::uint32_t mask) __attribute__((always_inline)) {
        const std::uint32_t from = ends.from & mask, half = (mask & 0x010101) * 32;
        return (from * 64 + half + ((ends.to & mask) - from) * weights) >> 6 & mask;
    };
    const Lanes pixels = mixed(redBlue) | mixed(green) | opaqueBlack;
    const auto upper = __builtin_shufflevector(pixels, pixels, 0, 1, 2, 3);
    const auto lower = __builtin_shufflevector(pixels, pixels, 4, 5, 6, 7);
    storeRow(&upper, sizeof upper, target, 0);
    storeRow(&lower, sizeof lower, target, 1);
}

/// `BC7::weights4` of eight indices, which is 64/15 of each, rounded.
[[gnu::always_inline]] inline Lanes bc7Weights(std::uint32_t indices) {
    const Lanes index = (Lanes{} + indices) << Lanes{28, 24, 20, 16, 12, 8, 4, 0} >> 28;
    return index * 4 + ((index * 17 + 32) >> 6);
}

/// Blocks of the other modes, which our senders never write but a peer may: out of the way of the loop over mode 6.
[[gnu::noinline]] void expandAnyBC7(const std::uint8_t* block, const Targets& target) {
    const std::array<std::uint32_t, 16> pixels = decodeBC7(block);
    for (int y = 0; y < 4; ++y)
        storeRow(&pixels[4 * y], 4 * sizeof pixels[0], target, y);
}

constexpr bool isMode6(std::uint8_t first) {
    return (first & 0x7f) == 0x40;
}

/// Writes any block as though it were of mode 6, and answers whether it was.
[[gnu::always_inline]] inline bool expandMode6(const std::uint8_t* block, const Targets& target) {
    const auto low = load<std::uint64_t>(block), high = load<std::uint64_t>(block + 8);
    const auto endpoint = [](std::uint64_t fields, std::uint64_t pBit) {
        return static_cast<std::uint32_t>((fields & 0x7f) << 17 | (fields >> 14 & 0x7f) << 9 |
                                          (fields >> 28 & 0x7f) << 1 | pBit * 0x010101);
    };
    const Endpoints ends{endpoint(low >> 7, low >> 63), endpoint(low >> 14, high & 1)};
    // The second p-bit takes the room that the first index, with its three bits, leaves.
    const std::uint64_t indices = (high & ~std::uint64_t{0xf}) | (high >> 1 & 7);
    storeRows(ends, bc7Weights(static_cast<std::uint32_t>(indices)), target);
    storeRows(ends, bc7Weights(static_cast<std::uint32_t>(indices >> 32)), target.from({0, 2}));
    return isMode6(static_cast<std::uint8_t>(low));
}

/// A GPU shows BC1 as BC7, whose endpoints are all even or all odd, as most of their channels are. For each value of
/// one channel this holds the even choice in the low word and the odd one in the high word, both at the channel's
/// place, and its vote for odd in bit 24.
template <int bits, int place>
constexpr auto channelChoices = [] {
    std::array<std::uint64_t, 1 << bits> choices{};
    for (int value = 0; value < 1 << bits; ++value) {
        const int wide = value << (8 - bits) | value >> (2 * bits - 8);
        const std::uint64_t even = std::min((wide + 1) >> 1, 127) * 2, odd = std::max((wide - 1) >> 1, 0) * 2 + 1;
        choices[value] = even << place | odd << (32 + place) | (wide & 1) << 24;
    }
    return choices;
}();

[[gnu::always_inline]] inline std::uint32_t bc1Endpoint(std::uint16_t colour) {
    const std::uint64_t choices = channelChoices<5, 16>[colour >> 11] + channelChoices<6, 8>[colour >> 5 & 63] +
                                  channelChoices<5, 0>[colour & 31];
    const bool twoVotes = choices >> 25 & 1;
    return static_cast<std::uint32_t>(choices >> (twoVotes ? 32 : 0));
}

/// The indices 0 to 3 weigh 0, 64, 21 and 43.
[[gnu::always_inline]] inline Lanes bc1Weights(std::uint16_t indices) {
    const Lanes index = (Lanes{} + indices) << Lanes{30, 28, 26, 24, 22, 20, 18, 16} >> 30;
    const Lanes nearSecond = -(index & 1), between = -(index >> 1);
    return (nearSecond & 64) + (between & (21 - (nearSecond & 42)));
}

[[gnu::always_inline]] inline void expandBC1(const std::uint8_t* block, const Targets& target) {
    const Endpoints ends{bc1Endpoint(load<std::uint16_t>(block)), bc1Endpoint(load<std::uint16_t>(block + 2))};
    storeRows(ends, bc1Weights(load<std::uint16_t>(block + 4)), target);
    storeRows(ends, bc1Weights(load<std::uint16_t>(block + 6)), target.from({0, 2}));
}

LUMIVAR_VECTORISED void expandRow(TileFormat format, const std::uint8_t* blocks, int count, Targets target) {
    if (format == TileFormat::bc7) {
        constexpr std::size_t bytes = blockBytes(TileFormat::bc7);
        // A test that chose the decoder for each block would slow the loop by a sixth, even with every block of mode
        // 6 as our senders write them. So the few others are written again, before the picture is shown.
        bool others = false;
        for (int x = 0; x < count; ++x)
            others |= !expandMode6(blocks + x * bytes, target.from({4 * x, 0}));
        for (int x = 0; others && x < count; ++x) {
            if (!isMode6(blocks[x * bytes])) expandAnyBC7(blocks + x * bytes, target.from({4 * x, 0}));
        }
    } else {
        for (int x = 0; x < count; ++x)
            expandBC1(blocks + x * blockBytes(TileFormat::bc1), target.from({4 * x, 0}));
    }
}

} // namespace

void expandBlocks(TileFormat format, const std::uint8_t* blocks, TileRun::Extent extent, PixelView target,
                  PixelView mirror) {
    if (format == TileFormat::video) return;
    const Targets targets{target, mirror};
    for (int y = 0; y < extent.height; ++y)
        expandRow(format, blocks + y * extent.width * blockBytes(format), extent.width, targets.from({0, 4 * y}));
}

} // namespace lumivar::receiver
