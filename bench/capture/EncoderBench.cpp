/*
 * Times the stages that turn a screen picture into data to send: tile encoding, block coding,
 * packing, video encoding, and the test pattern that feeds some of them. Each benchmark builds its
 * pictures and encoder before its timed loop, so that the loop holds little but the call under
 * test. The encoder benchmarks also encode one frame ahead of the loop and then alternate two
 * pictures, because a repeated picture would leave nothing changed to encode. The registration
 * below each function picks the screen heights, coders or codecs it runs with.
 */
#include "../lab/Patterns.h"
#include "LumivarSenderKit/capture/TileEncoder.h"
#include "LumivarSenderKit/capture/TilePacker.h"
#include "LumivarSenderKit/capture/VideoEncoder.h"
#include "LumivarSenderKit/capture/kernels/BlockCoder.h"
#include "LumivarSenderKit/capture/kernels/GpuTileKernels.h"
#include "LumivarSenderKit/capture/pattern/DrawnTestPattern.h"
#include "Platform/gpu/Instance.h"
#include "support/Fonts.h"
#include "support/Pictures.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace lumivar::sender {
namespace {

using namespace test;

/// A benchmark's argument is the height of a 16:9 screen.
Size screen(const benchmark::State& state) {
    // Multiplies before dividing, in integers: 1080 gives 1920, 1440 gives 2560 and 2880 gives
    // 5120.
    return {int(state.range(0) * 16 / 9), int(state.range(0))};
}

// Wall time decides how many iterations run, and CPU time is summed over the whole process, so
// work on the encoder's other threads is counted too.
void screens(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1080)->Arg(1440)->Arg(2880)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
}

Encoders shaders() {
    return {.makeTileKernels = [](const TileGeometry& geometry, std::size_t uploads) {
        namespace gpu = platform::gpu;
        // Each call makes its own device on the first adapter; `at(0)` throws on a machine that
        // has none.
        return std::make_unique<GpuTileKernels>(gpu::Device::make(gpu::Instance::make()->adapters().at(0)), geometry,
                                                uploads);
    }};
}

/// Every frame changes `area` to other noise. `reported` says whether the encoder is told where.
void encode(benchmark::State& state, const Encoders& encoders, Rect area, bool reported, TileFormat format) {
    const Size size = screen(state);
    const PixelBuffer one = noisePicture(size, 1), other = noisePicture(size, 2);
    // The first frame is `one` throughout, the second differs from it only inside `area`, so going
    // either way changes the same pixels.
    const PixelBuffer frames[] = {one, PixelBuffer::paint(size, [&](int x, int y) {
                                      return colorAt(area.contains({x, y}) ? other : one, x, y);
                                  })};
    const auto dirty = reported ? std::optional(std::vector{area}) : std::nullopt;

    TileEncoder encoder(encoders, {size.width, size.height}, 1);
    encoder.rules.bc7MotionLimit = format == TileFormat::bc7 ? encoder.geometry().tileCount() : 0;
    Instant now(1h);
    // Untimed, and with the second frame, since the loop starts with the first: the very first
    // timed call already sees a change.
    encoder.encode(frames[1], std::nullopt, {.now = now});
    int number = 0;
    // The time handed over advances by 16 ms a frame however long encoding really takes, so
    // anything the encoder decides by time doesn't depend on the machine's speed.
    for (auto _ : state)
        benchmark::DoNotOptimize(encoder.encode(frames[number++ % 2], dirty, {.now = now += 16ms}));
}

// `everything` exceeds the largest screen here, 5120x2880, so one constant covers each height; the
// other two fit within 1920x1080.
constexpr Rect everything{0, 0, 8192, 8192}, fiftyTiles{128, 128, 640, 320}, letter{900, 700, 9, 18};

BENCHMARK_CAPTURE(encode, fullFrame, Encoders::system(), everything, true, TileFormat::bc7)->Apply(screens);
BENCHMARK_CAPTURE(encode, fullFrameBC1, Encoders::system(), everything, true, TileFormat::bc1)->Apply(screens);
BENCHMARK_CAPTURE(encode, fiftyTiles, Encoders::system(), fiftyTiles, true, TileFormat::bc7)->Apply(screens);
BENCHMARK_CAPTURE(encode, letter, Encoders::system(), letter, true, TileFormat::bc7)->Apply(screens);
// The same pixels change as in `letter`, so the difference between the two is the price of not
// being told where.
BENCHMARK_CAPTURE(encode, letterUnreported, Encoders::system(), letter, false, TileFormat::bc7)->Apply(screens);
// Registered without `screens`, so it runs at one height and its CPU time leaves out other
// threads.
BENCHMARK_CAPTURE(encode, fullFrameShaders, shaders(), everything, true, TileFormat::bc7)
    ->Arg(1080)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// A letter's frame handed on as its reading begins, as the capture hands it: the time from its changed rows' arrival,
/// the second argument's microseconds after encoding began, until it is encoded. What can be done before that is done
/// while the rows are read. At 5K the lab's rows came about 0.02 ms after the encoder's turn, or before it.
void letterArriving(benchmark::State& state) {
    const Duration reading = std::chrono::microseconds(state.range(1));
    const Size size = screen(state);
    const PixelBuffer one = noisePicture(size, 1), other = noisePicture(size, 2);
    const PixelBuffer frames[] = {one, PixelBuffer::paint(size, [&](int x, int y) {
                                      return colorAt(letter.contains({x, y}) ? other : one, x, y);
                                  })};
    const std::optional dirty(std::vector{letter});

    TileEncoder encoder(Encoders::system(), {size.width, size.height}, 1);
    Instant now(1h);
    encoder.encode(frames[1], std::nullopt, {.now = now});
    int number = 0;
    for (auto _ : state) {
        // New for each iteration, since the reader advances it to the full height.
        PictureArrival arrival(size.height);
        Instant arrived;
        std::thread reader([&] {
            // Spins because a sleep may overshoot by more than the 20 microseconds wanted.
            for (const Instant begun = Clock::now(); Clock::now() - begun < reading;) {
            }
            // Noted before the rows are announced, so the time to wake a waiting encoder counts.
            arrived = Clock::now();
            arrival.advance(size.height);
        });
        benchmark::DoNotOptimize(encoder.encode(frames[number++ % 2], dirty, {.now = now += 16ms}, &arrival));
        // Taken before the join, whose cost is not the encoder's. The join must still precede the
        // use of `arrived`, which the other thread writes.
        const Instant encoded = Clock::now();
        reader.join();
        // If the rows arrive at 150 microseconds and encoding ends at 180, this reports 30.
        state.SetIterationTime(toSeconds(encoded - arrived));
    }
}
BENCHMARK(letterArriving)->ArgsProduct({{1080, 1440, 2880}, {20, 150}})->UseManualTime()->Unit(benchmark::kMicrosecond);

/// The blocks of one 1080p frame on one core.
void blockCoder(benchmark::State& state) {
    const BlockCoder coder = BlockCoder::supported().at(state.range(0));
    state.SetLabel(coder.instructionSet);
    PixelStrip strip;
    std::memcpy(&strip, noisePicture({PixelStrip::width, PixelStrip::height}, 1).pixels.data(), sizeof strip);
    std::uint8_t blocks[PixelStrip::blocks * BC7::blockBytes];
    // 30 strips across and 270 down cover 1920x1080 when a strip is 64x4 pixels; the count must
    // follow the strip's size.
    for (auto _ : state)
        for (int strips = 30 * 270; strips > 0; --strips)
            coder.encodeBC7(strip, blocks);
}
BENCHMARK(blockCoder)->DenseRange(0, int(BlockCoder::supported().size()) - 1)->Unit(benchmark::kMillisecond);

/// What the blocks of one 1080p picture keep of it, in dB: the lab's photograph, the test pattern (antialiased type
/// and flat colour) and noise. Timed as `blockCoder`, and the same on any machine.
void blockQuality(benchmark::State& state) {
    const BlockCoder coder = BlockCoder::supported().at(state.range(0));
    state.SetLabel(coder.instructionSet);
    needFonts();
    constexpr Size size{1920, 1080};
    const struct {
        const char* name;
        PixelBuffer picture;
    } pictures[] = {
        {"photo", PixelBuffer::paint(size, [](int x, int y) { return bench::photoPixel(x + 256, y + 256); })},
        {"pattern", makeTestPattern()->render(size, 200, {"Benchmark"}).value()},
        {"noise", noisePicture(size, 1)},
    };
    // One block for each 4x4 pixels, row by row: 480 x 270 blocks.
    std::vector<std::uint8_t> blocks(std::size_t(size.width / 4) * (size.height / 4) * BC7::blockBytes);
    const auto encode = [&](const PixelBuffer& picture) {
        for (int y = 0; y < size.height; y += PixelStrip::height)
            for (int x = 0; x < size.width; x += PixelStrip::width) {
                PixelStrip strip;
                for (int row = 0; row < PixelStrip::height; ++row)
                    std::memcpy(strip.rows[row], picture.row(y + row) + x * PixelBuffer::bytesPerPixel,
                                sizeof strip.rows[row]);
                // The strip at x = 64, y = 4 starts at block 1 x 480 + 16 = 496.
                coder.encodeBC7(strip, &blocks[(std::size_t(y / 4) * (size.width / 4) + x / 4) * BC7::blockBytes]);
            }
    };
    // Only the photograph is timed; the quality pass comes after the loop.
    for (auto _ : state)
        encode(pictures[0].picture);
    // All pictures share `blocks`, so each must be decoded before the next is encoded.
    for (const auto& [name, picture] : pictures) {
        encode(picture);
        const PixelBuffer shown = PixelBuffer::paint(size, [&](int x, int y) {
            const std::uint8_t* const block =
                &blocks[(std::size_t(y / 4) * (size.width / 4) + x / 4) * BC7::blockBytes];
            const BC7::Pixels pixels = BC7::decodeBlock(std::span<const std::uint8_t, BC7::blockBytes>(block, 16));
            // Pixel (6, 5) lies at column 2, row 1 of its block, so its four bytes start at 4 x (4
            // + 2) = 24.
            const std::uint8_t* const pixel = &pixels[4 * (4 * (y % 4) + x % 4)];
            return std::uint32_t(pixel[0]) << 16 | pixel[1] << 8 | pixel[2];
        });
        state.counters[name] = psnr(picture, shown);
    }
}
BENCHMARK(blockQuality)->DenseRange(0, int(BlockCoder::supported().size()) - 1)->Unit(benchmark::kMillisecond);

void testPattern(benchmark::State& state) {
    needFonts();
    const auto pattern = makeTestPattern();
    const TestPattern::Stage stage{"Benchmark"};
    std::int64_t frame = 200;
    // Keeps whatever the first render alone has to do out of the timing.
    pattern->render(screen(state), frame, stage);
    for (auto _ : state)
        benchmark::DoNotOptimize(pattern->render(screen(state), ++frame, stage));
}
BENCHMARK(testPattern)->Apply(screens);

void packWithLZ4(benchmark::State& state) {
    needFonts();
    const Size size = screen(state);
    TileEncoder encoder(Encoders::system(), {size.width, size.height}, 1);
    // Forces all tiles into the one frame that every iteration packs; `value()` throws if the
    // encoder returns none.
    const EncodedFrame frame =
        encoder.encode(makeTestPattern()->render(size, 200, {"Benchmark"}).value(), std::nullopt, {.forceAll = true})
            .value();
    TilePacker packer;
    for (auto _ : state)
        benchmark::DoNotOptimize(packer.pack(frame, encoder.geometry(), TilePacker::Compression::all));
}
BENCHMARK(packWithLZ4)->Apply(screens);

void video(benchmark::State& state, VideoCodec codec, bool tenBit) {
    for (auto _ : state)
        state.counters["fps"] =
            VideoEncoder::benchmark(Encoders::system(), {codec, {1920, 1080}, 40'000'000, tenBit}, 60);
}
// One iteration, as each call is a whole run of its own; the result to read is the `fps` counter.
BENCHMARK_CAPTURE(video, h264, VideoCodec::h264, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(video, hevcTenBit, VideoCodec::hevc, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumivar::sender
