/*
 * BC7 mode 6 blocks are built, decoded and converted from BC1, then compared with known bytes or
 * with pixels worked out independently. Blocks are 16 bytes for BC7 and 8 for BC1, and a decoded
 * block is 16 RGBA pixels in 64 bytes.
 */
#include "LumivarCore/wire/BC7.h"
#include "LumivarCore/wire/WireTesting.h"

#include <gtest/gtest.h>

namespace lumivar {
namespace {

using namespace test;

Bytes decoded(const Bytes& block) {
    return Bytes::copy(BC7::decodeBlock(block.span().first<16>()));
}

Bytes converted(const Bytes& bc1) {
    return Bytes::copy(BC7::fromBC1(bc1.span().first<8>()));
}

Bytes solid(const char* rgba) {
    return joined(std::vector(16, hex(rgba)));
}

TEST(BC7, KnownBlocks) {
    const Bytes white = hex("c0ffffffffffffff 0100000000000000");
    // An endpoint channel has seven bits, so 255 ends up as the same bits as 127. With the shared
    // low bit of 1 each channel becomes 127 * 2 + 1 = 255.
    EXPECT_EQ(Bytes::copy(BC7::makeMode6({127, 127, 127, 127}, {255, 255, 255, 255}, 1, 1, {})), white);
    EXPECT_EQ(decoded(white), solid("ffffffff"));
    EXPECT_EQ(decoded(hex("4000000000000000 0000000000000000")), solid("00000000"));
    EXPECT_EQ(decoded(filled(16)), solid("ff00ffff"));
    // The lowest set bit of 0x60 is bit 5, which marks mode 5. The decoder answers with opaque
    // magenta instead of decoding it.
    EXPECT_EQ(decoded(filled(16, 0x60)), solid("ff00ffff"));
}

TEST(BC7, EveryChannelAndIndexHasItsOwnBits) {
    const BC7::Indices ramp{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Bytes block = Bytes::copy(BC7::makeMode6({0, 10, 20, 30}, {127, 100, 50, 25}, 0, 1, ramp));
    // The first index has three bits and shares its byte with the second endpoint's low bit: 1 | 0
    // << 1 | 1 << 4 = 0x11.
    EXPECT_EQ(block.slice(8), hex("1132547698badcfe"));
    const Bytes pixels = decoded(block);
    EXPECT_EQ(pixels.slice(0, 4), (Bytes{0, 20, 40, 60}));
    // Index 5 has weight 21 of 64: red is (43 * 0 + 21 * 255 + 32) >> 6 = 84.
    EXPECT_EQ(pixels.slice(4 * 5, 4), (Bytes{84, 79, 60, 57}));
    EXPECT_EQ(pixels.slice(4 * 15, 4), (Bytes{255, 201, 101, 51}));
}

TEST(BC7, KnownConversionsFromBC1) {
    EXPECT_EQ(converted(hex("ffff 0000 00000000")), hex("c03fe00ff803feff 0000000000000000"));
    // Every pixel takes the second colour here. The endpoints are swapped so that the first
    // pixel's index becomes 0, since its top bit is not stored and must be zero.
    EXPECT_EQ(converted(hex("ffff 0000 55555555")), hex("40c01ff007fcff7f 0100000000000000"));
    // The widened colour 132, 130, 132 is even throughout, so the low bit is 0. Alpha shares that
    // bit and comes out as 254.
    EXPECT_EQ(decoded(converted(hex("1084 0000 00000000"))), solid("848284fe"));
}

TEST(BC7, AConvertedBlockShowsTheBC1PaletteToWithinOneStep) {
    for (std::uint32_t seed = 0; seed < 500; ++seed) {
        const Bytes bc1 = noise(8, seed * 7919);
        const auto widened = [&](int at) {
            const int color = bc1[at] | bc1[at + 1] << 8;
            const int red = color >> 11, green = color >> 5 & 63, blue = color & 31;
            return std::array{red << 3 | red >> 2, green << 2 | green >> 4, blue << 3 | blue >> 2};
        };
        const Bytes pixels = decoded(converted(bc1));
        for (int pixel = 0; pixel < 16; ++pixel) {
            // Each byte holds four two-bit indices, lowest bits first. Indices 2 and 3 are the
            // blends at about one and two thirds, whichever endpoint is greater.
            const int weight = std::array{0, 64, 21, 43}[bc1[4 + pixel / 4] >> 2 * (pixel % 4) & 3];
            for (int channel = 0; channel < 3; ++channel) {
                ASSERT_NEAR(pixels[4 * pixel + channel], BC7::interp(widened(0)[channel], widened(2)[channel], weight),
                            1)
                    << seed;
            }
        }
    }
}

} // namespace
} // namespace lumivar
