// Adds a display, so run it in the lab: tests/lab/two-hosts on computer build/bin/screen_bench

#include "Base/SerialQueue.h"
#include "Platform/displays/X11Displays.h"
#include "Platform/screen/X11ScreenSource.h"
#include "support/AddedNow.h"
#include "support/X11TestWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <random>
#include <semaphore>
#include <thread>

namespace lumivar::platform {
namespace {

using Areas = std::vector<Rect>;

/// Another program that draws on the computer's own screen as fast as the server lets it, as a painter that is behind
/// its frames does: the server's one thread is then never idle, and each request of the capture waits for its turn.
class BusyPainter {
public:
    explicit BusyPainter(Rect frame) : thread_([this, frame] { paint(frame); }) {}

    ~BusyPainter() {
        stop_ = true;
        thread_.join();
    }

private:
    void paint(Rect frame) {
        test::X11TestWindow window(frame);
        window.fill(Rect::of(frame.size()), 0x336699);
        const GC context = DefaultGC(window.display(), DefaultScreen(window.display()));
        for (int step = 0; !stop_; ++step) {
            XCopyArea(window.display(), window.id(), window.id(), context, step % 2, 0,
                      static_cast<unsigned>(frame.width - 1), static_cast<unsigned>(frame.height), 1 - step % 2, 0);
            XSync(window.display(), False);
        }
    }

    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

/// From the moment the server has drawn `painted` until the frame is in hand. The newest frame stays held, as it does
/// in the frame streamer. With `thenPainted`, every second frame paints that instead, as a painter that draws a picture
/// and then its caption does, so that each buffer has a frame to catch up with.
void capture(benchmark::State& state, Size displaySize, Size streamSize, Areas painted, Areas thenPainted = {},
             bool besideAPainter = false) {
    X11Displays displays(std::make_shared<ManualQueue>());
    const DisplayID display = test::addedNow(displays, {.name = "Benchmark", .modes = {displaySize}});
    test::X11TestWindow window(displays.find(display)->frame);
    std::optional<BusyPainter> painter;
    if (besideAPainter) {
        const auto screens = displays.list();
        painter.emplace(
            std::ranges::find_if(screens, [&](const DisplayInfo& info) { return info.id != display; })->frame);
    }

    std::counting_semaphore<> frames(0);
    std::atomic<Instant> arrived;
    ScreenRequest request{display, streamSize};
    request.onFrame = [&, held = PixelBuffer()](PixelBuffer picture, const std::vector<Rect>&) mutable {
        held = std::move(picture);
        arrived = Clock::now();
        frames.release();
    };
    const auto queue = std::make_shared<SerialQueue>("capture");
    std::unique_ptr<ScreenStream> stream;
    queue->sync([&] { stream = X11ScreenSource().open(request, queue); });
    frames.acquire();

    std::uint32_t color = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(8ms);
        ++color;
        window.fill(color % 2 == 0 && !thenPainted.empty() ? thenPainted : painted, color);
        const Instant drawn = Clock::now();
        frames.acquire();
        state.SetIterationTime(toSeconds(std::max(arrived.load() - drawn, Duration::zero())));
    }
    queue->sync([&] { stream.reset(); });
}

constexpr Size character{8, 16};
constexpr Size hd{1920, 1080};
constexpr Size qhd{2560, 1440};
constexpr Size fiveK{5120, 2880};

Areas whole(Size size) {
    return {Rect::of(size)};
}

/// Characters strewn over the screen, as many windows that each change a little do: more changes than are read one
/// by one, two of them in opposite corners.
Areas strewn(Size screen) {
    Areas characters{
        {0, 0, character.width, character.height},
        {screen.width - character.width, screen.height - character.height, character.width, character.height}};
    std::mt19937 random(5);
    while (characters.size() < 64)
        characters.push_back({static_cast<int>(random() % (screen.width - character.width)),
                              static_cast<int>(random() % (screen.height - character.height)), character.width,
                              character.height});
    return characters;
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(capture, character_1080p, hd, hd, whole(character))->Apply(configure);
BENCHMARK_CAPTURE(capture, character_5K, fiveK, fiveK, whole(character))->Apply(configure);
BENCHMARK_CAPTURE(capture, character_5K_as_1440p, fiveK, qhd, whole(character))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_1080p, hd, hd, whole(hd))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_1440p, qhd, qhd, whole(qhd))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_5K, fiveK, fiveK, whole(fiveK))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_and_character_1080p, hd, hd, whole(hd), whole(character))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_and_character_5K, fiveK, fiveK, whole(fiveK), whole(character))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_1440p_as_1080p, qhd, hd, whole(qhd))->Apply(configure);
BENCHMARK_CAPTURE(capture, strewn_5K, fiveK, fiveK, strewn(fiveK))->Apply(configure);
BENCHMARK_CAPTURE(capture, whole_5K_beside_a_painter, fiveK, fiveK, whole(fiveK), {}, true)->Apply(configure);
BENCHMARK_CAPTURE(capture, character_5K_beside_a_painter, fiveK, fiveK, whole(character), {}, true)->Apply(configure);

} // namespace
} // namespace lumivar::platform
