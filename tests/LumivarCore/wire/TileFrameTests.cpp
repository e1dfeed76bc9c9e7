/*
 * Checks how a picture's changed tiles become runs, how runs and chunk sizes become a header, and
 * how a payload is parsed and decoded again. Block data is cut into chunks, each stored raw or
 * LZ4-compressed, independently of where the runs begin. Bad input has to end in a FramingError,
 * first for handwritten faults with their exact messages, then for every truncation and every
 * single-byte change of a good payload. The last tests exercise the LZ4 codec by itself.
 */
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/LZ4.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/WireTesting.h"

#include <gtest/gtest.h>

namespace lumivar {
namespace {

using namespace test;

using enum TileFormat;

/// Two by two tiles, of which the right and the bottom ones are one block across.
constexpr TileGeometry grid{68, 68};

// Only for input that shrinks: encode gives no size otherwise, and value() then throws.
Bytes compressed(const Bytes& raw) {
    std::vector<std::uint8_t> body(LZ4::bound(raw.size()));
    body.resize(LZ4::encode(raw, body).value());
    return body;
}

TEST(TileRun, IsCutShortByThePicturesEdges) {
    // Tiles are 64 pixels wide, so 1000 by 1080 needs 16 columns and 17 rows. The run starts at
    // row 16, column 14, which is pixel 896, 1024. Only 104 by 56 pixels remain there, or 26 by 14
    // blocks of 4 pixels, at 8 bytes per bc1 block.
    const TileGeometry geometry{1000, 1080};
    EXPECT_EQ(geometry.tileCount(), 16 * 17);
    const TileRun run{16, 14, 2, bc1};
    EXPECT_EQ(run.blocks(geometry), (TileRun::Extent{26, 14}));
    EXPECT_EQ(run.bytes(geometry), 26 * 14 * 8);
    EXPECT_EQ(run.origin(geometry), (TileRun::Origin{896, 1024}));
    EXPECT_EQ(run.size(geometry), (TileRun::Extent{104, 56}));
}

TEST(TileRun, JoinsEqualMarksWithinARowAndOrdersThemByFormat) {
    // The low byte selects the format: 1 is bc7, 2 is bc1, 3 is video, while 0 and 4 give no run.
    // Joining compares the whole mark, so 1 and 0x101 stay two bc7 runs. The 1 that ends the first
    // row and the 1 that starts the second are neighbours in the array but must not join.
    const std::uint32_t marks[] = {
        1,     1,     2, 0, 1, //
        1,     0x101, 3, 3, 4, //
        0x100, 2,     2, 2, 2,
    };
    const std::vector<TileRun> expected{{0, 0, 2, bc7}, {0, 4, 1, bc7}, {1, 0, 1, bc7},  {1, 1, 1, bc7},
                                        {0, 2, 1, bc1}, {2, 1, 4, bc1}, {1, 2, 2, video}};
    EXPECT_EQ(TileRun::runs(marks, {320, 192}), expected);
}

TEST(TileFrame, HeaderLayout) {
    EXPECT_EQ(TileFrame::header(1, {1920, 1080}, {}, {}), hex("01000000 8007 3804 10 00 0000 00000000"));
    // Numbers are little-endian. The run is row 16, column 2, length 3, format 1. Its raw size
    // follows from the picture's edge: 48 by 14 blocks of 8 bytes are 5376, written as 00150000.
    EXPECT_EQ(TileFrame::header(0x01020304, {1920, 1080}, {{{16, 2, 3, bc1}}}, {{{5376, 40}}}),
              hex("04030201 8007 3804 10 01 0100  1000 0200 0300 01 00  00150000 28000000  00000000"));
}

TEST(TileFrame, GivesBackWhatWasPackedWithoutCopyingIt) {
    // The bc7 runs hold 256 blocks and 1 block of 16 bytes, the video run holds no bytes, and the
    // bc1 run holds 16 blocks of 8 bytes.
    const std::vector<TileRun> runs{{0, 0, 1, bc7}, {0, 1, 1, video}, {1, 1, 1, bc7}, {1, 0, 1, bc1}};
    const Bytes flat = filled(4000, 7);
    const Bytes detail = noise(4096 + 16 + 128 - 4000);
    const Bytes body = compressed(flat);
    // The first chunk ends at byte 4000, inside the first tile's 4096 bytes. A packed size of 0
    // marks a chunk stored raw, as the third one is; the second is empty altogether.
    const Bytes header = TileFrame::header(9, grid, runs, {{{flat.size(), body.size()}, {0, 0}, {detail.size(), 0}}});
    const Bytes payload = joined({header, body, detail});

    const TileFrame frame(payload, grid);
    EXPECT_EQ(frame.frameIndex(), 9);
    EXPECT_EQ(frame.runs(), runs);
    // The span starts at a byte offset but is counted in blocks: 16 blocks, not 128 bytes.
    EXPECT_EQ(frame.bc1Span(), (TileFrame::BC1Span{4096 + 16, 16}));
    EXPECT_EQ(frame.dataOffset(), header.size());
    EXPECT_EQ(frame.chunks().at(2).data.end(), payload.end());
    EXPECT_EQ(frame.decodeAll(), joined({flat, detail}));

    std::vector<std::uint8_t> stream(frame.rawBytes());
    // Decoding one chunk writes at its own offset in the whole stream and leaves the first 4000
    // bytes zero.
    frame.decode(2, stream);
    EXPECT_EQ(Bytes(stream), joined({filled(4000), detail}));
}

// Some cases hinge on one rule. Start ffff plus length 2 would wrap in 16 bits. A bc7 run after a
// bc1 run is refused even with video between them, which keeps the bc1 blocks in one span. One
// tile sent as both bc7 and bc1 exceeds the frame, while repeated video runs pass because they
// hold no bytes.
TEST(TileFrame, EachFaultHasItsError) {
    // From the width on: size, tile blocks, chunk count and run count, then entries, fill and bodies.
    const std::pair<const char*, const char*> cases[] = {
        {"4400 4400 10 00 0000  ffffffff", "ok"},
        {"4400 4400 10 00 00", "truncated"},
        {"4400 4400 10 00 0000  000000", "truncated"},
        {"4400 4400 10 00 0000  00000000 00", R"(invalid("tile frame sizes"))"},
        {"4600 4400 10 00 0000", R"(invalid("tile frame header"))"},
        {"4400 0000 10 00 0000", R"(invalid("tile frame header"))"},
        {"4400 4400 00 00 0000", R"(invalid("tile frame header"))"},
        {"4400 4400 41 00 0000", R"(invalid("tile frame header"))"},
        {"4400 4400 10 41 0000", R"(invalid("tile frame header"))"},
        {"4400 4400 08 00 0000", R"(invalid("tile frame geometry"))"},
        {"4400 4400 10 00 0500", R"(invalid("tile run count"))"},
        {"4400 4400 10 00 0100  0000 0000 0100 03", R"(invalid("tile run format"))"},
        {"4400 4400 10 00 0100  0000 0000 0100 0001", R"(invalid("tile run format"))"},
        {"4400 4400 10 00 0100  0200 0000 0100 0000", R"(invalid("tile run"))"},
        {"4400 4400 10 00 0100  0000 0000 0000 0000", R"(invalid("tile run"))"},
        {"4400 4400 10 00 0100  0000 ffff 0200 0000", R"(invalid("tile run"))"},
        {"4400 4400 10 00 0300  0000 0000 0100 0100  0000 0100 0100 0200  0100 0000 0100 0000",
         R"(invalid("tile run"))"},
        {"4400 4400 10 00 0200  0000 0000 0100 0000  0000 0000 0100 0100", R"(invalid("tile runs exceed the frame"))"},
        {"4400 4400 10 00 0200  0000 0000 0200 0200  0000 0000 0200 0200  00000000", "ok"},
        {"4400 4400 10 01 0100  0100 0100 0100 0100  08000000 00000000  00000000  0102030405060708", "ok"},
        {"4400 4400 10 01 0100  0100 0100 0100 0100  08000000 ffffffff  00000000  0102030405060708", "truncated"},
        {"4400 4400 10 01 0100  0100 0100 0100 0100  04000000 00000000  00000000  01020304",
         R"(invalid("tile frame sizes"))"},
        {"4400 4400 10 01 0100  0100 0100 0100 0100  08000000 03000000  00000000  20aabb",
         R"(invalid("lz4 size 2 != 8"))"},
        {"4400 4400 10 01 0100  0100 0100 0100 0100  08000000 03000000  00000000  ffffff",
         R"(invalid("lz4 size 0 != 8"))"},
    };
    for (const auto& [bytes, expected] : cases) {
        // The four zero bytes are the frame index, which the cases leave out.
        const Bytes payload = joined({filled(4), hex(bytes)});
        EXPECT_EQ(outcome<FramingError>([&] { TileFrame(payload, grid).decodeAll(); }), expected) << bytes;
    }
}

TEST(TileFrame, NoDamageToAPayloadGetsAnythingButAFramingError) {
    const Bytes body = compressed(filled(256 + 8, 3));
    const Bytes good =
        joined({TileFrame::header(0, grid, {{{1, 0, 1, bc7}, {1, 1, 1, bc1}}}, {{{264, body.size()}}}), body});
    for (std::size_t at = 0; at < good.size(); ++at) {
        // A truncation has to be noticed by the constructor, before anything is decoded.
        EXPECT_THROW(TileFrame(good.slice(0, at)), FramingError) << at;
        for (int byte = 0; byte < 256; ++byte) {
            std::vector damaged(good.begin(), good.end());
            damaged[at] = byte;
            // The result is ignored because some changes are harmless, such as one in the frame
            // index. Any exception other than FramingError escapes and fails the test. Without the
            // grid argument, a changed picture size is not simply refused for differing from the
            // expected geometry.
            outcome<FramingError>([&] { TileFrame(damaged).decodeAll(); });
        }
    }
}

TEST(LZ4, EncodesOnlyWhatShrinksAndFits) {
    static_assert(LZ4::bound(0) == 16 && LZ4::bound(255) == 272);
    std::vector<std::uint8_t> room(LZ4::bound(1000));
    // One byte and noise do not shrink, and the last input shrinks but not into 4 bytes. Each
    // refusal is an empty result, not an exception.
    EXPECT_FALSE(LZ4::encode(filled(1), room));
    EXPECT_FALSE(LZ4::encode(noise(1000), room));
    EXPECT_FALSE(LZ4::encode(filled(1000), std::span(room).first(4)));
}

TEST(LZ4, DecodesARawBlockOfExactlyTheAnnouncedSize) {
    // One literal, a match of 8 at distance 1, and five closing literals.
    const Bytes block = hex("14 aa 0100  50 0102030405");
    std::vector<std::uint8_t> raw(14);
    LZ4::decode(block, raw);
    EXPECT_EQ(Bytes(raw), hex("aaaaaaaaaaaaaaaaaa 0102030405"));
    EXPECT_THROW(LZ4::decode(block, std::span(raw).first(13)), FramingError);
    EXPECT_EQ(outcome<FramingError>([&] { LZ4::decode({}, raw); }), R"(invalid("lz4 empty"))");
    // Empty input is an error only when output is expected.
    LZ4::decode({}, {});
}

} // namespace
} // namespace lumivar
