// Reads a screen cast that it produces on the host's PipeWire, so run it in the lab:
// tests/lab/two-hosts on computer build/bin/cast_bench

#include "../lab/FrameMark.h"
#include "Base/SerialQueue.h"
#include "Platform/gnome/CastStream.h"
#include "Platform/screen/CastFrameBuilder.h"
#include "support/CastProducer.h"

#include <benchmark/benchmark.h>

#include <semaphore>

namespace lumivar::platform {
namespace {

constexpr Size hd{1920, 1080};
constexpr Size character{8, 16};

/// A cast of a 1080p display being read as the app reads it, the newest frame held as the frame streamer does.
struct Reading {
    explicit Reading(bool damage) : producer({.size = hd, .damage = damage}) {
        ScreenRequest request{.size = hd};
        request.onFrame = [this, held = PixelBuffer()](PixelBuffer picture, const std::vector<Rect>&) mutable {
            held = std::move(picture);
            arrived = Clock::now();
            ++delivered;
            frames.release();
        };
        request.onStop = [](const std::string&) {};
        queue->sync([&] { reading = readCast(producer.cast(), request, queue); });
        producer.awaitReader();
    }

    /// The first picture may come before the reader's side of the link is ready, and then waits for another cycle.
    void awaitFirst() {
        while (!frames.try_acquire_for(10ms))
            producer.nudge();
    }

    ~Reading() {
        queue->sync([&] { reading = {}; });
    }

    /// Paints `area` in a new colour and sends the whole picture, with its damage when the cast carries it.
    void paint(Size area) {
        ++color;
        for (int y = 0; y < area.height; ++y)
            std::fill_n(&pixels[y * hd.width], area.width, color);
        producer.send({pixels, std::vector{Rect::of(area)}, std::nullopt});
    }

    test::CastProducer producer;
    const std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("capture");
    CastReading reading;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(hd.width * hd.height);
    std::uint32_t color = 0;
    std::counting_semaphore<> frames{0};
    std::atomic<Instant> arrived;
    std::atomic<int> delivered = 0;
};

/// From the moment the producer has queued a picture until the frame is in hand.
void frame(benchmark::State& state, bool damage, Size painted) {
    Reading reading(damage);
    reading.paint(hd);
    reading.awaitFirst();
    for (auto _ : state) {
        reading.paint(painted);
        const Instant sent = Clock::now();
        reading.frames.acquire();
        state.SetIterationTime(toSeconds(std::max(reading.arrived.load() - sent, Duration::zero())));
    }
}

/// Frames delivered of those produced, when the producer paints the whole display at 60 a second on its own clock.
void paced(benchmark::State& state, bool damage) {
    Reading reading(damage);
    reading.paint(hd);
    reading.awaitFirst();
    constexpr int produced = 120;
    int delivered = 0;
    for (auto _ : state) {
        const int before = reading.delivered;
        const std::int64_t start = bench::nowNanoseconds();
        for (int index = 0; index < produced; ++index) {
            bench::sleepUntil(start + index * 1'000'000'000LL / 60);
            reading.paint(hd);
        }
        std::this_thread::sleep_for(50ms);
        delivered += reading.delivered - before;
    }
    state.counters["delivered"] = benchmark::Counter(delivered, benchmark::Counter::kAvgIterations);
    state.counters["produced"] = benchmark::Counter(produced);
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
}

/// The builder alone, without PipeWire: a 1080p picture whose top-left `painted` pixels change each time, in which it
/// finds what changed by comparison, and copies that. Needs no cast, so it runs anywhere.
void built(benchmark::State& state, Size painted) {
    CastFrameBuilder builder(hd, std::nullopt, [] {});
    builder.setSource(hd);
    std::vector<std::uint32_t> pixels(hd.width * hd.height);
    const LentPicture picture{reinterpret_cast<const std::uint8_t*>(pixels.data()), hd, hd.width * 4u};
    std::optional<CastFrameBuilder::Frame> frame = builder.build(picture);
    std::uint32_t color = 0;
    for (auto _ : state) {
        ++color;
        for (int y = 0; y < painted.height; ++y)
            std::fill_n(&pixels[y * hd.width], painted.width, color);
        frame.reset();
        builder.markUnknown();
        frame = builder.build(picture);
        benchmark::DoNotOptimize(frame);
    }
}

BENCHMARK_CAPTURE(built, character_1080p_compared, character)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(built, whole_1080p_compared, hd)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(frame, whole_1080p_damage, true, hd)->Apply(configure);
BENCHMARK_CAPTURE(frame, whole_1080p_compared, false, hd)->Apply(configure);
BENCHMARK_CAPTURE(frame, character_1080p_damage, true, character)->Apply(configure);
BENCHMARK_CAPTURE(frame, character_1080p_compared, false, character)->Apply(configure);
BENCHMARK_CAPTURE(paced, whole_1080p_damage, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(paced, whole_1080p_compared, false)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumivar::platform
