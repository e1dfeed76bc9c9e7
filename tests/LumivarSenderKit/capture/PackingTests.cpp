/*
 * Checks that packing a frame loses nothing, and when compression is asked for. Frames go through
 * a TilePacker, whose first part is the header, and TileFrame reads the joined parts back.
 * CompressionPolicy is stepped frame by frame, because its answer depends on earlier congestion
 * and on the results recorded so far.
 */
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarSenderKit/capture/CompressionPolicy.h"
#include "LumivarSenderKit/capture/TilePacker.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

using enum TilePacker::Compression;

TEST(TilePacker, CutsLargeFramesIntoChunksWithoutCopying) {
    // The sizes fit one chunk for each full 262,144 bytes, with a minimum of one unless the frame
    // is empty and a maximum of eight. For 600,008 bytes that is two: half is 300,004, rounded up
    // to a multiple of 16 gives 300,016, and the last chunk takes the rest.
    const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
        {0, {}},
        {524'280, {524'280}},
        {524'288, {262'144, 262'144}},
        {600'008, {300'016, 299'992}},
        {4 << 20, std::vector<std::size_t>(8, 512 << 10)},
    };
    for (const auto& [bytes, expected] : cases) {
        const EncodedFrame frame{.data = std::vector<std::uint8_t>(bytes)};
        const auto packed = TilePacker().pack(frame, {64, 64}, none);
        std::vector<std::size_t> sizes;
        for (const Bytes& part : std::span(packed.parts).subspan(1))
            sizes.push_back(part.size());
        EXPECT_EQ(sizes, expected);
        EXPECT_TRUE(bytes == 0 || packed.parts[1].data() == frame.data.data());
    }
}

TEST(TilePacker, WhatItPacksTheReceiverReadsBack) {
    // Four chunks, of which the third does not compress.
    const TileGeometry geometry{1024, 1024};
    const Bytes noise = test::noisePicture({256, 256}, 1).pixels;
    std::vector<std::uint8_t> blocks(1 << 20, 7);
    std::ranges::copy(noise, blocks.begin() + 2 * noise.size());
    const EncodedFrame frame{TileRun::runs(std::vector(256, tileMark(TileFormat::bc7)), geometry), blocks};

    TilePacker packer;
    std::uint32_t index = 0;
    for (const auto& [compression, expected, tried] :
         {std::tuple(none, "....", 0u), std::tuple(firstChunk, "z...", 1u), std::tuple(all, "zz.z", 4u)}) {
        const auto packed = packer.pack(frame, geometry, compression);
        std::vector<std::uint8_t> payload;
        for (const Bytes& part : packed.parts)
            payload.insert(payload.end(), part.begin(), part.end());
        const TileFrame read(payload, geometry);

        std::string compressed;
        for (const auto& chunk : read.chunks())
            compressed += chunk.compressed ? 'z' : '.';
        EXPECT_EQ(compressed, expected);
        EXPECT_EQ(read.frameIndex(), index++);
        EXPECT_TRUE(read.decodeAll() == frame.data);
        EXPECT_EQ(packed.wireBytes, payload.size());
        EXPECT_EQ(packed.lz4In, tried * noise.size());
        // A chunk that was tried but goes out raw has to add the same to lz4In and lz4Out, or the
        // saving would not match the payload.
        EXPECT_EQ(packed.lz4In - packed.lz4Out, read.dataOffset() + blocks.size() - payload.size());
    }
}

TEST(CompressionPolicy, CompressesWhatTheLinkCannotCarryAndAfterCongestion) {
    EXPECT_EQ(CompressionPolicy(std::nullopt, 60).next(16, false), all);

    CompressionPolicy policy(1.0, 60);
    // At 60 frames a second these are 768 and about 773 Mbit/s, so the limit for a 1 Gbit/s link
    // lies between them.
    EXPECT_EQ(policy.next(1'600'000, false), none);
    EXPECT_EQ(policy.next(1'610'000, false), all);
    // Frames of 16 bytes fit easily, so the one congested frame alone keeps compression on, for
    // 120 frames or two seconds.
    for (int frame = 0; frame < 120; ++frame)
        EXPECT_EQ(policy.next(16, frame == 0), all);
    EXPECT_EQ(policy.next(16, false), none);
}

TEST(CompressionPolicy, OnlyProbesAPictureThatDoesNotCompress) {
    CompressionPolicy policy(std::nullopt, 60);
    // 800 of 999 bytes is just over 80 percent and stops compression; 800 of 1,000 is enough to
    // resume it. An empty result decides nothing, so the probe is repeated.
    policy.record(999, 800);
    for (int frame = 1; frame < 30; ++frame)
        EXPECT_EQ(policy.next(1000, false), none);
    EXPECT_EQ(policy.next(1000, false), firstChunk);
    policy.record(0, 0);
    EXPECT_EQ(policy.next(1000, false), firstChunk);
    policy.record(1000, 800);
    EXPECT_EQ(policy.next(1000, false), all);
}

} // namespace
} // namespace lumivar::sender
