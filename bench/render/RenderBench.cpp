// The display's stages, from a tile frame to the window. Those that draw need an X server as large as their window:
//
//     PANEL=5120x2880 tests/lab/two-hosts on display build/bin/render_bench

#include "Base/ManualQueue.h"
#include "LumivarReceiverKit/render/GPUChoice.h"
#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "LumivarReceiverKit/render/tiles/BlockExpansion.h"
#include "LumivarReceiverKit/render/tiles/DebandFilter.h"
#include "Platform/video/VideoCompressor.h"
#include "support/BareWindow.h"
#include "support/TileFrames.h"

#include <benchmark/benchmark.h>

#include <random>
#include <thread>

namespace lumivar::receiver {
namespace {

using benchmark::State;
using platform::VideoCompressor;

// The benchmark's argument is the height, and the width follows at 16:9: 1440 gives 2560, and 2880
// gives 5120.
Size sizeOf(const State& state) {
    const int height = static_cast<int>(state.range(0));
    return {height * 16 / 9, height};
}

/// Blocks that LZ4 packs to about a third, as it does those of a desktop: BC7 of mode 6, as our senders write, or of
/// every mode.
TileFrame noise(Size size, const std::vector<TileRun>& runs, int packedChunks = 0, bool everyMode = false) {
    // The default seed makes each run draw the same blocks, so that timings can be compared.
    std::minstd_rand random;
    BC7::Block block{};
    const auto next = [&](TileFormat, int, int) {
        // About one block in four is drawn anew and the others repeat the one before, which is
        // what LZ4 finds to pack.
        if (random() % 4 == 0) std::ranges::generate(block, [&] { return static_cast<std::uint8_t>(random()); });
        // The mode comes from the block's own last byte, so a repeated block keeps its mode and
        // stays identical.
        const int mode = everyMode ? block[15] % 8 : 6;
        // BC7 tells its mode by the lowest set bit of the first byte. The shifts bind before the
        // masks: for mode 6, 0xff keeps only bit 7 and gains bit 6, which makes 0xc0.
        block[0] = static_cast<std::uint8_t>((block[0] & 0xfe << mode) | 1 << mode);
        return block;
    };
    return test::tileFrame({size.width, size.height}, runs, next, packedChunks);
}

// With no packed chunks the blocks are stored as they are; the benchmarks of packed frames ask for
// 8.
TileFrame wholeFrame(Size size, TileFormat format = TileFormat::bc7, int packedChunks = 0) {
    return noise(size, test::allTiles({size.width, size.height}, format), packedChunks);
}

/// The default device's renderer, showing a stream in a window.
struct Stage {
    Stage(Size stream, Size drawable) : window(drawable) {
        renderer->setDrawableSize(drawable);
        renderer->setWindow(platform::NativeWindow{platform::NativeWindow::X11{window.id()}});
        renderer->showTiles(wholeFrame(stream), true, false);
        // The queue's time moves only when it is advanced, so this lets work that the first frame
        // left for later run before anything is timed.
        queue->advance(10s);
    }

    /// The first round compiles the shaders, and is not timed.
    void measure(State& state, const std::function<void()>& round) {
        round();
        for (auto _ : state)
            round();
        // Looked at once after the loop, so that the check is not timed. A run that dropped frames
        // fails instead of reporting a time that is too good.
        if (renderer->statistics().late > 0) state.SkipWithError("frames were not drawn");
    }

    void measure(State& state, const TileFrame& frame, bool present = true) {
        measure(state, [&] { renderer->showTiles(frame, present, false); });
    }

    // The order matters: the renderer is made with the queue, so it comes after it, and the stage
    // lets go of its renderer before the window closes.
    test::BareWindow window;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::shared_ptr<StreamRenderer> renderer = StreamRenderer::make(GPUChoice::gpus().at(0), queue);
};

void expandOnOneCore(State& state, TileFormat format, bool everyMode = false) {
    const Size size = sizeOf(state);
    // Unpacked ahead of the loop, so that only the expansion is timed. A block covers 4 by 4
    // pixels: a height of 1080 gives 480 by 270 blocks.
    const Bytes blocks = noise(size, test::allTiles({size.width, size.height}, format), 0, everyMode).decodeAll();
    std::vector<std::uint32_t> pixels(pixelCount(size));
    for (auto _ : state)
        expandBlocks(format, blocks.data(), {size.width / 4, size.height / 4}, {pixels.data(), size.width});
}

void debandOnOneCore(State& state) {
    const Size size = sizeOf(state);
    std::vector<std::uint32_t> source(pixelCount(size), opaqueBlack), target(source);
    for (auto _ : state)
        debandArea({source.data(), size.width}, size, Rect::of(size), 32, {target.data(), size.width});
}

// Passes false for `present`, so the rounds time the taking in of a frame without asking for it to
// be shown.
void upload(State& state, int packedChunks) {
    const Size size = sizeOf(state);
    Stage(size, size).measure(state, wholeFrame(size, TileFormat::bc7, packedChunks), false);
}

void present(State& state) {
    Stage stage(sizeOf(state), sizeOf(state));
    // No new tiles come: each round exposes the window and moves the queue on by 20 ms, more than
    // a refresh at 60 Hz, for the drawing to run.
    stage.measure(state, [&] {
        stage.renderer->exposed();
        stage.queue->advance(20ms);
    });
}

// Frames follow one another without a pause, so a round can also include waiting for the one
// before; fullFrameAtRest leaves that out.
void fullFrame(State& state) {
    const Size size = sizeOf(state);
    Stage(size, size).measure(state, wholeFrame(size, TileFormat::bc7, 8));
}

/// A frame that finds the window at rest, as those of a stream at 60 Hz do: the server has read the last one.
void fullFrameAtRest(State& state) {
    const Size size = sizeOf(state);
    Stage stage(size, size);
    const TileFrame frame = wholeFrame(size, TileFormat::bc7, 8);
    // Takes the place of the untimed first round in Stage::measure, which cannot be used here
    // because each round needs a pause of its own.
    stage.renderer->showTiles(frame, true, false);
    for (auto _ : state) {
        state.PauseTiming();
        // A real sleep, since the server runs on the real clock and advancing the queue would give
        // it no time.
        std::this_thread::sleep_for(20ms);
        state.ResumeTiming();
        stage.renderer->showTiles(frame, true, false);
    }
}

/// A whole frame that comes over a link of 10 Gbit/s in the reader's pieces of 256 KiB, timed from its last byte until
/// it is shown: handed on `early`, as the display does, or once it is whole.
void arrivingFrame(State& state, bool early) {
    constexpr std::size_t piece = 256 << 10;
    // 10 Gbit/s is 10 bits a nanosecond, so 262,144 bytes take 262,144 * 8 / 10 = 209,715 ns,
    // about 0.21 ms.
    constexpr Duration pieceTime = std::chrono::nanoseconds(piece * 8 / 10);
    const Size size = sizeOf(state);
    Stage stage(size, size);
    const Bytes payload = wholeFrame(size).payload();
    const auto buffer = std::make_shared<std::vector<std::uint8_t>>(payload.size());
    for (auto _ : state) {
        // Each round needs a fresh arrival that starts from 0 bytes, while the buffer is used
        // again: the last round's thread was joined before this one starts.
        const auto arrival = std::make_shared<PayloadArrival>(payload.size(), 0);
        Instant last;
        std::thread reading([&] {
            for (std::size_t filled = 0; filled < payload.size();) {
                const std::size_t count = std::min(piece, payload.size() - filled);
                std::copy_n(payload.data() + filled, count, buffer->data() + filled);
                filled += count;
                const Instant due = Clock::now() + pieceTime;
                // Spins, because a sleep could overshoot a wait of 0.21 ms by a good part of it.
                while (Clock::now() < due) {
                }
                // Taken before the arrival is told, so that the time to wake whoever waits for the
                // last piece counts too.
                last = Clock::now();
                arrival->advance(filled);
            }
        });
        if (!early) reading.join();
        stage.renderer->showTiles(TileFrame(Bytes(buffer, ByteSpan(*buffer)), std::nullopt, arrival), true, false);
        const Instant shown = Clock::now();
        // The moment shown is taken before this join, so waiting for the thread is not counted.
        // Either join comes before `last` is read, which is what makes reading it from this thread
        // sound.
        if (early) reading.join();
        state.SetIterationTime(toSeconds(shown - last));
        state.PauseTiming();
        // Two clocks have to move on between rounds: the queue's, by hand, and the X server's, by
        // sleeping.
        stage.queue->advance(20ms);
        std::this_thread::sleep_for(20ms);
        state.ResumeTiming();
    }
}

void oneTile(State& state) {
    const Size size = sizeOf(state);
    Stage(size, size).measure(state, noise(size, {{8, 8, 1}}));
}

void fullFrameEnlarged(State& state) {
    // The stream has half the window's width and height, so at 1080 a picture of 960 by 540 is
    // enlarged to 1920 by 1080.
    const Size size = sizeOf(state), half{size.width / 2, size.height / 2};
    Stage(half, size).measure(state, wholeFrame(half));
}

void oneTileEnlarged(State& state) {
    const Size size = sizeOf(state), half{size.width / 2, size.height / 2};
    // Half of the 8 and 8 in oneTile, as the stream is half as large each way.
    Stage(half, size).measure(state, noise(half, {{4, 4, 1}}));
}

void cursorMove(State& state) {
    Stage stage(sizeOf(state), sizeOf(state));
    // Alpha and colours are all 0x80, half transparent, so the cursor has to be blended with the
    // picture below it.
    Overlay cursor{std::make_shared<OverlayImage>(OverlayImage{{64, 64}, std::vector(64 * 64, 0x80808080)}),
                   {0, 100, 64, 64}};
    stage.measure(state, [&] {
        // Moves in each round, so that no round finds the cursor where it was. It goes from 0 in
        // steps of 7 up to 1001 and starts again, which with its 64 pixels stays inside even the
        // 1920 of the narrowest window.
        cursor.frame.x = cursor.frame.x < 1000 ? cursor.frame.x + 7 : 0;
        stage.renderer->setOverlays({cursor});
        stage.queue->advance(20ms);
    });
}

void waveFrame(State& state) {
    Stage stage(sizeOf(state), sizeOf(state));
    // The start lies half an hour back on the queue's clock, not the real one, so the wave is
    // under way from the first round.
    stage.renderer->setWave(Wave::opening(stage.queue->now() - 30min, 1h));
    stage.measure(state, [&] {
        // Time moves on before each redraw, so that no two rounds ask for the wave at the same
        // moment.
        stage.queue->advance(20ms);
        stage.renderer->redraw();
    });
}

void videoFrame(State& state, bool draw) {
    const Size size = sizeOf(state);
    const auto compressor = VideoCompressor::open({VideoCompressor::Profile::h264High, size, 50'000'000, 60});
    // Evaluated as ((x * y) >> 6) & 0x7f7f7f: at (1600, 800), 1,280,000 becomes 20,000, or 0x4e20.
    // The mask keeps each byte at 127 or below.
    const auto picture = PixelBuffer::paint(size, [](int x, int y) { return x * y >> 6 & 0x7f7f7f; });
    // Compressed once, outside the timing. Each round decodes this same key frame, which needs no
    // earlier frame to build on.
    const auto key = compressor->encode(*compressor->convert(picture), {}, true).value();
    const TileFrame tiles = wholeFrame(size, TileFormat::video);
    Stage stage(size, size);
    stage.renderer->makeVideoDecoder(VideoCodec::h264, false, key.parameterSets);
    stage.measure(state, [&] {
        if (!stage.renderer->decodeVideo(key.nalUnits)) state.SkipWithError("the video was not decoded");
        if (draw) stage.renderer->showTiles(tiles, true, false);
    });
}

void atPanelSizes(benchmark::internal::Benchmark* benchmark) {
    // Wall time decides how many rounds run, and the processor time counts all of the process's
    // threads, not just the one that runs the loop.
    benchmark->Arg(1080)->Arg(1440)->Arg(2880)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

/// Timed from the frame's last byte, by the benchmark itself.
void byArrival(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(1080)->Arg(1440)->Arg(2880)->Unit(benchmark::kMillisecond)->UseManualTime();
}

// The word after the function becomes part of the benchmark's name, as in expandOnOneCore/bc7, and
// the values after it are the arguments that follow the state.
BENCHMARK_CAPTURE(expandOnOneCore, bc7, TileFormat::bc7)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(expandOnOneCore, bc7EveryMode, TileFormat::bc7, true)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(expandOnOneCore, bc1, TileFormat::bc1)->Apply(atPanelSizes);
BENCHMARK(debandOnOneCore)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(upload, stored, 0)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(upload, lz4, 8)->Apply(atPanelSizes);
BENCHMARK(present)->Apply(atPanelSizes);
BENCHMARK(fullFrame)->Apply(atPanelSizes);
BENCHMARK(fullFrameAtRest)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(arrivingFrame, whole, false)->Apply(byArrival);
BENCHMARK_CAPTURE(arrivingFrame, early, true)->Apply(byArrival);
BENCHMARK(oneTile)->Apply(atPanelSizes);
BENCHMARK(cursorMove)->Apply(atPanelSizes);
BENCHMARK(fullFrameEnlarged)->Apply(atPanelSizes);
BENCHMARK(oneTileEnlarged)->Apply(atPanelSizes);
BENCHMARK(waveFrame)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(videoFrame, decoded, false)->Apply(atPanelSizes);
BENCHMARK_CAPTURE(videoFrame, drawn, true)->Apply(atPanelSizes);

} // namespace
} // namespace lumivar::receiver
