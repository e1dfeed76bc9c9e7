#include "LumivarReceiverKit/render/tiles/BlockExpansion.h"
#include "support/Pillow.h"

#include <algorithm>
#include <bit>
#include <random>

namespace lumivar::receiver {
namespace {

/// Random blocks of a mode, each value of the fields that choose how the rest is read (the partition, or the rotation
/// and the index selection) in four of them.
std::vector<BC7::Block> blocksOfMode(int mode, std::mt19937& random) {
    constexpr int choosingBits[] = {4, 6, 6, 6, 3, 2, 0, 6};
    std::vector<BC7::Block> blocks;
    for (int choice = 0; choice < 1 << choosingBits[mode]; ++choice) {
        for (int repeat = 0; repeat < 4; ++repeat) {
            BC7::Block& block = blocks.emplace_back();
            std::ranges::generate(block, [&] { return std::uint8_t(random()); });
            const int fixed = mode + 1 + choosingBits[mode];
            const unsigned head = (block[0] | block[1] << 8) >> fixed << fixed | choice << (mode + 1) | 1 << mode;
            block[0] = std::uint8_t(head);
            block[1] = std::uint8_t(head >> 8);
        }
    }
    return blocks;
}

TEST(BlockExpansion, DecodesEveryModeOfBC7AsAnOutsideDecoderDoes) {
    std::mt19937 random(7);
    std::vector<BC7::Block> blocks;
    for (int mode = 0; mode < 8; ++mode)
        std::ranges::copy(blocksOfMode(mode, random), std::back_inserter(blocks));
    // The reserved mode, bare and with bits after its first byte.
    blocks.push_back({});
    blocks.push_back(blocksOfMode(6, random).front());
    blocks.back()[0] = 0;
    // Mode 6 takes a loop of its own, and the others must not lose their place among its blocks.
    constexpr int columns = 32;
    while (blocks.size() % columns != 0)
        blocks.push_back(blocksOfMode(6, random).front());
    std::ranges::shuffle(blocks, random);

    const int rows = int(blocks.size()) / columns;
    const Size size{4 * columns, 4 * rows};
    std::vector<std::uint32_t> picture(pixelCount(size)), mirror(picture.size());
    expandBlocks(TileFormat::bc7, blocks.front().data(), {columns, rows}, {picture.data(), size.width},
                 {mirror.data(), size.width});

    const test::TemporaryFolder folder;
    const std::vector<std::uint32_t> expected = test::decodedByPillow(blocks, size, folder);
    for (std::size_t index = 0; index < picture.size(); ++index) {
        const int x = int(index) % size.width, y = int(index) / size.width;
        const BC7::Block& block = blocks[y / 4 * columns + x / 4];
        ASSERT_EQ(picture[index], expected[index] | opaqueBlack)
            << "pixel " << x % 4 << ", " << y % 4 << " of a block of mode " << std::countr_zero(block[0]) << " at "
            << x / 4 << ", " << y / 4;
    }
    EXPECT_EQ(mirror, picture);
}

} // namespace
} // namespace lumivar::receiver
