/*
 * Checks the tile encoder's compression backends by decoding what they produce and measuring the
 * error against the picture that went in. Picture checks go through sent(), which encodes one
 * picture, applies its runs to a Viewer and hands that back for comparison by PSNR. Others read
 * the encoder's raw output: the bytes of BC1 blocks, the runs of changed tiles and the reference
 * that the encoder keeps. The suite runs once for each backend name from kernelBackends().
 */
#include "LumivarSenderKit/capture/TileEncoder.h"

#include "Backends.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "TextPage.h"
#include "Viewer.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace lumivar::sender {
namespace {

using namespace test;

// Time is handed in with each picture, so a test can move from start to start + 2s without
// waiting.
constexpr Instant start(1h);

// The parameter is a backend's name. As a default argument GetParam() is evaluated at each call,
// so a test can pass another name to compare two backends.
class Kernels : public testing::TestWithParam<std::string> {
protected:
    /// What a receiver holds after this one picture. For BC1 it arrives right after a different one.
    static Viewer sent(const PixelBuffer& picture, TileFormat format, const std::string& backend = GetParam()) {
        TileEncoder encoder(encodersWith(backend), {picture.size.width, picture.size.height}, 1);
        // A first picture is expected in BC7, and one that follows at the same instant in BC1. The
        // noise is there only to come first, so its frame is dropped.
        if (format == TileFormat::bc1) encoder.encode(noisePicture(picture.size, 99), std::nullopt, {.now = start});
        const EncodedFrame frame = encoder.encode(picture, std::nullopt, {.now = start}).value();
        Viewer viewer(picture.size);
        viewer.apply(frame.runs, frame.data);
        // If even one tile came in another format, the PSNR taken from this viewer would not
        // measure the format under test.
        EXPECT_EQ(viewer.tilesIn(format), encoder.geometry().tileCount());
        return viewer;
    }
};

// The texture is 83 by 35 blocks of 16 bytes, 46,480 in all, in rows across the whole picture as
// Pillow reads them. A separate decoder catches a mistake that the encoder and the Viewer's own
// BC7 code might share.
TEST_P(Kernels, TextIsSharpToAnotherDecoder) {
    const PixelBuffer page = textPage({332, 140});
    const TemporaryFolder folder;
    const Viewer viewer = sent(page, TileFormat::bc7);
    platform::writePrivateFile(folder / "bc7", viewer.texture());

    constexpr auto pillow = "import sys; from PIL import Image; "
                            "picture = Image.frombytes('RGBA', (332, 140), open(sys.argv[1], 'rb').read(), 'bcn', 7); "
                            "sys.stdout.buffer.write(picture.tobytes('raw', 'BGRA'))";
    const auto decoded = platform::runProcess({{"/usr/bin/python3", "-c", pillow, folder / "bc7"}});
    // The sizes agree only when the page has no padding between rows: 332 * 140 * 4 = 185,920
    // bytes. Stopping here keeps psnr() from a short buffer when Python fails.
    ASSERT_EQ(decoded.output.size(), page.pixels.size()) << decoded.errors;
    EXPECT_GE(psnr(page, {Bytes::copy(decoded.output), page.size, page.bytesPerRow}), 40);
}

TEST_P(Kernels, HardBlocksKeepTheirColours) {
    // Neither side is a multiple of 4 or 64, so the last tiles are 6 pixels wide or 2 high and
    // their outer blocks are only partly covered.
    constexpr Size size{70, 66};
    // One pixel in three takes b. Row 0 runs b, a, a, b and the next row is shifted by two, so
    // each full block mixes both colours.
    const auto checker = [&](std::uint32_t a, std::uint32_t b) {
        return PixelBuffer::paint(size, [=](int x, int y) { return (x + 2 * y) % 3 ? a : b; });
    };
    // BC1 has a floor of its own because it stores colours in 5:6:5 bits. The flat picture's red,
    // 0x33 = 51, falls between the levels 49 and 57, while black, white and the pure primaries are
    // exact.
    const struct {
        const char* name;
        PixelBuffer picture;
        double leastBC7, leastBC1;
    } cases[] = {
        {"flat", flatPicture(size, 0x336699), 49, 38},
        {"black on white", checker(0, 0xFFFFFF), 99, 99},
        {"red on blue", checker(0xFF0000, 0x0000FF), 49, 49},
        {"green on red", checker(0x00FF00, 0xFF0000), 49, 49},
        {"ramp", PixelBuffer::paint(size, [](int x, int y) { return (x + y) * 0x010101; }), 55, 41},
    };
    for (const auto& [name, picture, leastBC7, leastBC1] : cases) {
        EXPECT_GE(psnr(picture, sent(picture, TileFormat::bc7).picture()), leastBC7) << name;
        EXPECT_GE(psnr(picture, sent(picture, TileFormat::bc1).picture()), leastBC1) << name;
    }
}

// The receiver reads both orders alike, but the layout that both ends agree on puts the greater colour first, and
// gives a block of one colour nothing but index 0.
TEST_P(Kernels, BC1BlocksPutTheGreaterColourFirst) {
    // One flat tile beside one noisy tile makes 2 * 256 blocks of 8 bytes.
    constexpr Size size{128, 64};
    std::minstd_rand random(3);
    const PixelBuffer picture =
        PixelBuffer::paint(size, [&](int x, int) { return x < 64 ? 0x336699 : std::uint32_t(random()) & 0xFFFFFF; });
    TileEncoder encoder(encodersWith(GetParam()), {size.width, size.height}, 1);
    encoder.encode(noisePicture(size, 99), std::nullopt, {.now = start});
    const EncodedFrame frame = encoder.encode(picture, std::nullopt, {.now = start}).value();
    ASSERT_EQ(frame.runs, (std::vector<TileRun>{{0, 0, 2, TileFormat::bc1}}));

    // Ending at exactly 256 also shows that no noisy block collapsed to a single colour.
    int flat = 0;
    for (std::size_t offset = 0; offset < frame.data.size(); offset += 8) {
        const auto word = [&](std::size_t at) {
            std::uint32_t value;
            std::memcpy(&value, frame.data.span().data() + offset + at, sizeof value);
            return value;
        };
        // The first word holds both 16-bit colours, the first in its low half. The second word
        // holds the sixteen 2-bit indices.
        const std::uint32_t c0 = word(0) & 0xFFFF, c1 = word(0) >> 16;
        EXPECT_GE(c0, c1) << "block " << offset / 8;
        if (c0 == c1) {
            EXPECT_EQ(word(4), 0u) << "block " << offset / 8;
            ++flat;
        }
    }
    // The run's rows of blocks alternate between the flat tile and the noisy one.
    EXPECT_EQ(flat, 16 * 16);
}

// The two implementations may round differently, so they are compared by their error.
TEST_P(Kernels, IsAsGoodAsTheOtherImplementation) {
    // The shaders are measured against the baseline, and a backend of any other name against the
    // shaders.
    const std::string other = GetParam() == "shaders" ? "baseline" : "shaders";
    for (const PixelBuffer& picture : {noisePicture({128, 72}, 1), textPage({128, 72})})
        for (const TileFormat format : {TileFormat::bc7, TileFormat::bc1})
            EXPECT_NEAR(psnr(picture, sent(picture, format).picture()),
                        psnr(picture, sent(picture, format, other).picture()), 0.05);
}

TEST_P(Kernels, FindsExactlyTheTilesThatChanged) {
    const PixelBuffer first = noisePicture({200, 136}, 1);
    TileEncoder encoder(encodersWith(GetParam()), {200, 136}, 2);
    encoder.encode(first, std::nullopt, {.now = start});

    // The copy differs in the byte that is not colour.
    EXPECT_FALSE(encoder.encode(withPatch(first, {}, 0), std::nullopt, {.now = start + 1s}));

    // The first patch covers x 63 and 64, so it touches tiles 0 and 1 of row 1. The second is the
    // bottom right corner, in tile 3 of row 2.
    const PixelBuffer second = withPatch(withPatch(first, {63, 64, 2, 4}, 0), {196, 132, 4, 4}, 0);
    const EncodedFrame frame = encoder.encode(second, std::nullopt, {.now = start + 2s}).value();
    EXPECT_EQ(frame.runs, (std::vector<TileRun>{{1, 0, 2}, {2, 3, 1}}));
    // The last 16 bytes sent are block 196 / 4 = 49 across and 132 / 4 = 33 down. The reference
    // has to hold the same bytes, or encoder and receiver would disagree about what is on show.
    EXPECT_EQ(frame.data.slice(frame.data.size() - 16),
              encoder.reference().slice(TileEncoder::blockOffset(49, 33, encoder.geometry()), 16));
}

TEST_P(Kernels, TenBitLevelsBecomeAFixedDither) {
    const auto deep = [](std::uint32_t level) {
        // Only the format changes after painting, so the word with its three 10-bit fields stays
        // as packed here.
        PixelBuffer picture = flatPicture({8, 8}, level << 20 | level << 10 | level);
        picture.format = PixelBuffer::Format::bgr10a2;
        return picture;
    };
    const auto gray = [](std::uint32_t level) { return level * 0x010101; };
    // 514 of 1023 is 128.12 of 255: two pixels of each sixteen go up.
    const PixelBuffer twoUp = PixelBuffer::paint({8, 8}, [&](int x, int y) {
        // The choice depends on the position within each 4 by 4 square alone, so the 8 by 8
        // picture repeats it four times.
        return (y % 4 == 3 && x % 4 == 0) || (y % 4 == 1 && x % 4 == 2) ? gray(129) : gray(128);
    });
    // 128 of 1023 is 31.906 of 255: all but the lowest threshold go up, the second lowest by a hair.
    const PixelBuffer allButOneUp =
        PixelBuffer::paint({8, 8}, [&](int x, int y) { return y % 4 == 0 && x % 4 == 0 ? gray(31) : gray(32); });
    EXPECT_GE(psnr(twoUp, sent(deep(514), TileFormat::bc7).picture()), 99);
    EXPECT_GE(psnr(allButOneUp, sent(deep(128), TileFormat::bc7).picture()), 99);
}

// GoogleTest allows only letters, digits and underscores in these names, so a backend's name has
// to keep to them.
INSTANTIATE_TEST_SUITE_P(Each, Kernels, testing::ValuesIn(kernelBackends()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace lumivar::sender
