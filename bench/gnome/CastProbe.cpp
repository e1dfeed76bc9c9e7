// Reads a screen cast on this session's PipeWire as the app does, and tells what each frame brought: for the GNOME
// host's benchmark, which counts the frames that the compositor delivers, and to see what a compositor sends.
//
//   cast_probe NODE WIDTH HEIGHT SECONDS [FRAMES_PER_SECOND]
//
// With a rate, frames come no faster than that, which is also the rate that the reader offers the compositor.
// Prints "frame NANOSECONDS MARK RECTANGLES PIXELS" for each frame (MARK is the painter's frame number, or - where
// none shows), "cursor X Y" when the cursor moves (-1 -1 when it left), "picture WIDTH HEIGHT HOT_X HOT_Y PNG_BYTES"
// when its picture changes, and "frames COUNT" at the end.

#include "../lab/FrameMark.h"
#include "Base/SerialQueue.h"
#include "Platform/gnome/CastStream.h"
#include "support/CastProducer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace lumivar;
using namespace lumivar::platform;

int main(int count, char** words) {
    if (count != 5 && count != 6) {
        std::fputs("usage: cast_probe NODE WIDTH HEIGHT SECONDS [FRAMES_PER_SECOND]\n", stderr);
        return 2;
    }
    const auto node = static_cast<std::uint32_t>(std::atoi(words[1]));
    const Size size{std::atoi(words[2]), std::atoi(words[3])};
    const double seconds = std::atof(words[4]);
    // Read while it runs, from a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int frames = 0;
    std::optional<std::string> stopped;
    ScreenRequest request{.size = size};
    if (count == 6)
        request.minimumInterval =
            std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1 / std::atof(words[5])));
    request.onFrame = [&](PixelBuffer picture, const std::vector<Rect>& changed) {
        long long pixels = 0;
        for (const Rect& part : changed)
            pixels += static_cast<long long>(part.width) * part.height;
        const auto mark = bench::FrameMark::read([&](int x, int y) { return picture.row(y)[x * 4 + 1]; });
        std::printf("frame %lld %s %zu %lld\n", static_cast<long long>(bench::nowNanoseconds()),
                    mark ? std::to_string(*mark).c_str() : "-", changed.size(), pixels);
        ++frames;
    };
    request.onStop = [&](const std::string& reason) { stopped = reason; };

    const auto queue = std::make_shared<SerialQueue>("cast probe");
    CastReading reading;
    try {
        queue->sync([&] { reading = readCast({test::pipeWireSocket(), node}, request, queue); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cast_probe: %s\n", error.what());
        return 1;
    }
    std::optional<Point> location;
    std::uint64_t seed = 0;
    const auto end = Clock::now() + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end && !stopped) {
        std::this_thread::sleep_for(5ms);
        if (const auto now = reading.cursor->location(); now != location) {
            location = now;
            std::printf("cursor %d %d\n", now ? now->x : -1, now ? now->y : -1);
        }
        if (const auto now = reading.cursor->seed(); now != seed) {
            seed = now;
            const auto picture = reading.cursor->picture();
            std::printf("picture %d %d %d %d %zu\n", picture ? picture->size.width : 0,
                        picture ? picture->size.height : 0, picture ? picture->hotSpot.x : 0,
                        picture ? picture->hotSpot.y : 0, picture ? picture->png.size() : 0);
        }
    }
    queue->sync([&] { reading = {}; });
    std::printf("frames %d\n", frames);
    if (stopped) std::fprintf(stderr, "cast_probe: stopped: %s\n", stopped->c_str());
    return 0;
}
