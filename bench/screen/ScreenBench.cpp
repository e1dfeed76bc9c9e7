// Adds a display, so run it in the lab: tests/lab/two-hosts on computer build/bin/screen_bench

#include "Base/SerialQueue.h"
#include "LumivarSenderKit/capture/TileEncoder.h"
#include "Platform/x11/displays/X11Displays.h"
#include "Platform/x11/screen/X11ScreenSource.h"
#include "support/AddedNow.h"
#include "support/Pictures.h"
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

/// Two pictures of noise kept by the server, each copied over the whole window in one request, so that no capture
/// begins before the server has drawn all of it.
class NoiseFrames {
public:
    explicit NoiseFrames(test::X11TestWindow& window) : window_(window) {
        Display* const display = window.display();
        const Rect frame = window.frame();
        for (unsigned seed : {1u, 2u}) {
            const PixelBuffer noise = test::noisePicture(frame.size(), seed);
            const Pixmap pixmap = XCreatePixmap(display, window.id(), frame.width, frame.height, 24);
            XImage* const image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                                               const_cast<char*>(reinterpret_cast<const char*>(noise.pixels.data())),
                                               frame.width, frame.height, 32, int(noise.bytesPerRow));
            XPutImage(display, pixmap, context(), image, 0, 0, 0, 0, frame.width, frame.height);
            image->data = nullptr;
            XDestroyImage(image);
            pixmaps_.push_back(pixmap);
        }
        XSync(display, False);
    }

    ~NoiseFrames() {
        for (const Pixmap pixmap : pixmaps_)
            XFreePixmap(window_.display(), pixmap);
    }

    void show(int number) {
        const Rect frame = window_.frame();
        XCopyArea(window_.display(), pixmaps_[number % 2], window_.id(), context(), 0, 0, frame.width, frame.height, 0,
                  0);
        XSync(window_.display(), False);
    }

private:
    GC context() const { return DefaultGC(window_.display(), DefaultScreen(window_.display())); }

    test::X11TestWindow& window_;
    std::vector<Pixmap> pixmaps_;
};

/// From the moment the server has drawn a new picture of noise over the whole display until the tile encoder has all
/// of its tiles, as the streamer encodes them: with the frame handed on as its reading begins and its rows examined as
/// they come, or handed on once it has been read.
void captureAndEncode(benchmark::State& state, Size size, bool whileReading, bool besideAPainter = false) {
    X11Displays displays(std::make_shared<ManualQueue>());
    const DisplayID display = test::addedNow(displays, {.name = "Benchmark", .modes = {size}});
    test::X11TestWindow window(displays.find(display)->frame);
    NoiseFrames noise(window);
    std::optional<BusyPainter> painter;
    if (besideAPainter) {
        const auto screens = displays.list();
        painter.emplace(
            std::ranges::find_if(screens, [&](const DisplayInfo& info) { return info.id != display; })->frame);
    }

    sender::TileEncoder encoder(sender::Encoders::system(), {size.width, size.height}, 1);
    encoder.rules.bc7MotionLimit = encoder.geometry().tileCount();
    const auto encoding = std::make_shared<SerialQueue>("encode");
    std::counting_semaphore<> frames(0);
    std::atomic<Instant> encoded;
    std::unique_ptr<ScreenStream> stream;
    ScreenRequest request{display, size};
    request.whileReading = whileReading;
    request.onFrame = [&](PixelBuffer picture, std::vector<Rect> changed) {
        encoding->post([&, picture, changed, arrival = stream->arrival()] {
            encoder.encode(picture, changed, {.now = Clock::now()}, arrival.get());
            encoded = Clock::now();
            frames.release();
        });
    };
    const auto queue = std::make_shared<SerialQueue>("capture");
    queue->sync([&] { stream = X11ScreenSource().open(request, queue); });
    frames.acquire();

    int number = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(20ms);
        noise.show(number++);
        const Instant drawn = Clock::now();
        frames.acquire();
        state.SetIterationTime(toSeconds(std::max(encoded.load() - drawn, Duration::zero())));
    }
    queue->sync([&] { stream.reset(); });
    encoding->sync([] {});
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
}

void configureEncoded(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);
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
BENCHMARK_CAPTURE(captureAndEncode, whole_1080p_while_read, hd, true)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_1080p_once_read, hd, false)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_1080p_while_read_beside_a_painter, hd, true, true)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_1080p_once_read_beside_a_painter, hd, false, true)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_1440p_while_read, qhd, true)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_1440p_once_read, qhd, false)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_5K_while_read, fiveK, true)->Apply(configureEncoded);
BENCHMARK_CAPTURE(captureAndEncode, whole_5K_once_read, fiveK, false)->Apply(configureEncoded);

} // namespace
} // namespace lumivar::platform
