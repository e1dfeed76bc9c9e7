#include "LumivarCore/wire/BufferPool.h"
#include "Screen.h"
#include "support/Pillow.h"

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

namespace lumivar::test {
namespace {

using namespace receiver;

INSTANTIATE_TEST_SUITE_P(, EveryPath,
                         testing::Combine(testing::Values(Kernels::gpu, Kernels::cpu),
                                          testing::Values(Presentation::swapchain, Presentation::sharedMemory)),
                         [](const auto& path) {
                             return std::string(std::get<0>(path.param) == Kernels::gpu ? "GPU" : "CPU") +
                                    (std::get<1>(path.param) == Presentation::swapchain ? "Swapchain" : "SharedMemory");
                         });

TEST_P(EveryPath, BlocksMatchAnOutsideDecoderPixelForPixel) {
    std::mt19937 random(1);
    std::vector<BC7::Block> picture(geometry.blocksX() * geometry.blocksY());
    BC7::Block block;
    const auto randomBlock = [&](TileFormat format, int x, int y) {
        // Repeats give LZ4 something to do. Our senders write BC7 of mode 6 alone, but any mode may come, and 8 stands
        // for the reserved one.
        if (x % 16 == 0) {
            std::ranges::generate(block, [&] { return std::uint8_t(random()); });
            const int mode = int(random() % 9);
            block[0] = mode == 8 ? 0 : std::uint8_t((block[0] & 0xfe << mode) | 1 << mode);
        }
        picture[y / 4 * geometry.blocksX() + x / 4] =
            format == TileFormat::bc7 ? block : BC7::fromBC1(std::span(block).first<8>());
        return block;
    };
    const std::vector<std::uint32_t> mixed{1, 2, 0, 2, 0, 1, 1, 1, 2, 2, 0, 1},
        sparse{0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 2, 2};
    const std::pair<std::vector<TileRun>, int> frames[] = {{allTiles(geometry), 0},
                                                           {allTiles(geometry, TileFormat::bc1), 1},
                                                           {TileRun::runs(mixed, geometry), 5},
                                                           {TileRun::runs(sparse, geometry), 0},
                                                           {{}, 0}};
    for (const auto& [runs, chunks] : frames) {
        ASSERT_TRUE(show(tileFrame(geometry, runs, randomBlock, chunks)));
        ASSERT_TRUE(shows(Rect::of(size), decodedByPillow(picture, size, folder))) << runs.size() << " runs";
    }

    // A payload from the pool is read where it lies, also when its buffer comes round again.
    for (const auto& marks : {mixed, sparse, mixed, sparse}) {
        const Bytes payload = tileFrame(geometry, TileRun::runs(marks, geometry), randomBlock).payload();
        ASSERT_TRUE(show(TileFrame(BufferPool::shared().data(payload.size(), [&](std::span<std::uint8_t> room) {
            std::ranges::copy(payload, room.begin());
            return room.size();
        }))));
        EXPECT_EQ(renderer->statistics().decodeMs, 0);
    }
    EXPECT_TRUE(shows(Rect::of(size), decodedByPillow(picture, size, folder)));
}

/// Writes the payload into its buffer a little at a time, and tells the arrival after each piece, as the reading thread
/// does; `end` is where the stream breaks off.
void arrive(std::span<const std::uint8_t> payload, std::uint8_t* buffer, PayloadArrival& arrival, std::size_t end) {
    constexpr std::size_t piece = 997;
    for (std::size_t filled = 0; filled < std::min(end, payload.size());) {
        const std::size_t count = std::min({piece, payload.size() - filled, end - filled});
        std::memcpy(buffer + filled, payload.data() + filled, count);
        filled += count;
        arrival.advance(filled);
        std::this_thread::sleep_for(50us);
    }
    if (end < payload.size()) arrival.fail();
}

TEST_P(EveryPath, AFrameDrawnWhileItArrivesShowsWhatItWouldWhole) {
    std::mt19937 random(3);
    std::vector<BC7::Block> picture(geometry.blocksX() * geometry.blocksY());
    const auto randomBlock = [&](TileFormat format, int x, int y) {
        BC7::Block block;
        std::ranges::generate(block, [&] { return std::uint8_t(random()); });
        block[0] = 0x40;
        picture[y / 4 * geometry.blocksX() + x / 4] =
            format == TileFormat::bc7 ? block : BC7::fromBC1(std::span(block).first<8>());
        return block;
    };
    const std::vector<std::uint32_t> marks{1, 2, 0, 1, 1, 0, 1, 2, 2, 0, 1, 1};
    for (const int chunks : {0, 3}) {
        const Bytes whole = tileFrame(geometry, TileRun::runs(marks, geometry), randomBlock, chunks).payload();
        const auto buffer = std::make_shared<std::vector<std::uint8_t>>(whole.size());
        const auto arrival = std::make_shared<PayloadArrival>(whole.size(), 0);
        std::jthread reading([&] { arrive(whole.span(), buffer->data(), *arrival, whole.size()); });
        ASSERT_TRUE(show(TileFrame(Bytes(buffer, ByteSpan(*buffer)), geometry, arrival))) << chunks;
        EXPECT_TRUE(shows(Rect::of(size), decodedByPillow(picture, size, folder))) << chunks;
    }

    // A stream that breaks off in the middle of a frame, or just short of its end, fails it, stored or packed, while
    // the frame is drawn or before it is even read: what did come is still there, and the rest never counts as come.
    const auto flat = [](TileFormat, int, int) { return flatBlock(0x808080); };
    for (const Bytes& whole : {tileFrame(geometry, allTiles(geometry), randomBlock).payload(),
                               tileFrame(geometry, allTiles(geometry), flat, 3).payload()}) {
        for (const std::size_t end : {whole.size() / 2, whole.size() - 1}) {
            for (const bool brokenFirst : {false, true}) {
                const auto buffer = std::make_shared<std::vector<std::uint8_t>>(whole.size());
                const auto arrival = std::make_shared<PayloadArrival>(whole.size(), 0);
                std::jthread reading([&] { arrive(whole.span(), buffer->data(), *arrival, end); });
                if (brokenFirst) reading.join();
                EXPECT_FALSE(show(TileFrame(Bytes(buffer, ByteSpan(*buffer)), geometry, arrival)))
                    << whole.size() << " bytes, " << end << " came, broken first " << brokenFirst;
            }
        }
    }
}

TEST_P(EveryPath, ARefusedFrameLeavesThePictureAsItWas) {
    ASSERT_TRUE(show(flatFrame(geometry, {{0, 0, 1}}, 0x204060)));

    const auto white = [](TileFormat, int, int) { return flatBlock(0xffffff); };
    const TileFrame packed = tileFrame(geometry, allTiles(geometry), white, 2);
    std::vector damaged(packed.payload().begin(), packed.payload().end());
    std::fill(damaged.end() - 20, damaged.end(), 0xff);
    EXPECT_FALSE(show(TileFrame(damaged)));
    // Twice: a texture that could not be made must not pass for made the second time.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_FALSE(show(flatFrame({65532, 4}, {{0, 0, 1}}, 0xffffff)));

    window->wipe();
    renderer->exposed();
    redrawAfter(20ms);
    EXPECT_TRUE(shows({0, 0, 64, 64}, 0x204060));
    EXPECT_TRUE(shows({64, 0, 136, 140}, 0)) << "tiles that never came are black";

    // After a failure the next stream begins on a GPU that was opened anew, in the same window.
    renderer->resetStream();
    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), 0x604020)));
    EXPECT_TRUE(shows(Rect::of(size), 0x604020));
}

TEST_P(EveryPath, EnlargesWithCatmullRomAndShrinksBilinearly) {
    const auto edge = [](TileFormat, int x, int) { return flatBlock(x < 64 ? 0x404040 : 0xc0c0c0); };
    open({400, 340});
    renderer->setDrawableSize({400, 340}, 20);
    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), 0xc0c0c0)));
    // Only the left tiles change, and yet the pixels right of the edge do too.
    ASSERT_TRUE(show(tileFrame(geometry, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, edge)));
    // A step of 128 levels under the weights -3/128, 29/128, 111/128 and -9/128.
    Pixels expected;
    for (const int level : {64, 61, 55, 90, 166, 201, 195, 192})
        expected.push_back(level * 0x010101);
    EXPECT_TRUE(shows({124, 200, 8, 1}, expected, 1));
    EXPECT_TRUE(shows({0, 0, 400, 40}, 0));
    EXPECT_TRUE(shows({140, 40, 260, 280}, 0xc0c0c0, 1));
    EXPECT_TRUE(shows({0, 320, 400, 20}, 0));

    window->resize({100, 100});
    renderer->setDrawableSize({100, 100});
    queue->advance(20ms);
    EXPECT_TRUE(shows({30, 50, 4, 1}, {0x404040, 0x404040, 0xc0c0c0, 0xc0c0c0}, 1));
    EXPECT_TRUE(shows({0, 0, 100, 15}, 0));
}

TEST(Scaling, TheCPUScalesAsTheShadersDo) {
    std::mt19937 random(2);
    const auto anyColor = [&](TileFormat, int, int) { return flatBlock(random() & 0xfefefe); };
    const TileFrame whole = tileFrame(Screen::geometry, allTiles(Screen::geometry), anyColor);
    const TileFrame piece = tileFrame(Screen::geometry, {{1, 1, 1}, {2, 3, 1}}, anyColor);
    for (const Size drawable : {Size{777, 601}, Size{231, 171}, Size{171, 99}}) {
        const auto draw = [&](Screen& screen) {
            screen.open(drawable);
            EXPECT_TRUE(screen.show(whole) && screen.show(piece));
            return screen.settled();
        };
        const Pixels shaded = draw(*std::make_unique<Screen>(Kernels::cpu, Presentation::swapchain));
        Screen screen(Kernels::cpu, Presentation::sharedMemory);
        draw(screen);
        // A sampler places its samples to 1/256 of a texel, and rounds each.
        EXPECT_TRUE(screen.shows({0, 0, drawable.width, drawable.height - 1}, shaded, 3)) << drawable.width;
    }
}

/// Bands one level apart, and a bright bar across them.
BC7::Block bands(TileFormat, int x, int y) {
    return flatBlock(y >= 100 && y < 104 ? 0xffffff : (20 + x / 48) * 0x010101);
}

TEST(Deband, DithersStepsAndLeavesEdgesAloneAlikeOnBothBackends) {
    std::vector<Pixels> results;
    for (const Kernels kernels : {Kernels::gpu, Kernels::cpu}) {
        Screen screen(kernels, Presentation::sharedMemory);
        ASSERT_TRUE(screen.show(tileFrame(screen.geometry, allTiles(screen.geometry), bands)));
        const Pixels plain = screen.settled();
        screen.renderer->setDebandRange(32);
        screen.redrawAfter(20ms);
        screen.queue->advance(1s);
        const Pixels debanded = results.emplace_back(screen.settled());

        int altered = 0;
        for (std::size_t index = 0; index < plain.size(); ++index) {
            altered += plain[index] != debanded[index];
            ASSERT_LE(distance(plain[index], debanded[index]), plain[index] == 0xffffff ? 0 : 1);
        }
        EXPECT_GT(altered, 1000);

        screen.renderer->setDebandRange(0);
        screen.redrawAfter(20ms);
        EXPECT_TRUE(screen.settled() == plain);
    }
    // Their sines differ in the last digits, and so now and then does a sample.
    EXPECT_LT(std::inner_product(results[0].begin(), results[0].end(), results[1].begin(), 0, std::plus(),
                                 std::not_equal_to()),
              10);
}

TEST(Deband, APictureThatCameInPiecesEndsUpAsOneThatCameWhole) {
    // Too many tiles for the CPU to deband at once.
    constexpr TileGeometry geometry{900, 400};
    const auto otherBands = [](TileFormat format, int x, int y) { return bands(format, x + 48, y); };
    const std::vector<TileRun> piece{{3, 7, 1}};
    for (const Kernels kernels : {Kernels::gpu, Kernels::cpu}) {
        Screen screen(kernels, Presentation::sharedMemory);
        screen.open({geometry.width, geometry.height});
        screen.renderer->setDebandRange(32);
        const auto atRest = [&](const TileFrame& frame) {
            EXPECT_TRUE(screen.show(frame));
            screen.queue->advance(1s);
            return screen.settled();
        };
        const Pixels before = atRest(tileFrame(geometry, allTiles(geometry), bands));
        EXPECT_FALSE(std::ranges::is_sorted(std::span(before).first(geometry.width))) << "the steps are not dithered";
        const Pixels inPieces = atRest(tileFrame(geometry, piece, otherBands));

        screen.renderer->releaseResources();
        EXPECT_TRUE(inPieces == atRest(tileFrame(geometry, allTiles(geometry), [&](TileFormat format, int x, int y) {
                        return x / 64 == 7 && y / 64 == 3 ? otherBands(format, x, y) : bands(format, x, y);
                    })));
    }
}

} // namespace
} // namespace lumivar::test
