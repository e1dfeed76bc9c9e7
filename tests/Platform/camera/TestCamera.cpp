// A camera for the lab's display, which has none: a PipeWire camera that shows four coloured quarters until it is
// ended. GStreamer's own sink stalls in that role.

#include "Platform/camera/PipeWireCameraSource.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t ended = 0;

/// Red, green, blue and white, left to right and top to bottom; the scenarios check for them.
std::uint32_t quarter(int x, int y, int width, int height) {
    constexpr std::uint32_t colors[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    return colors[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

} // namespace

int main() {
    std::signal(SIGTERM, [](int) { ended = 1; });
    std::signal(SIGINT, [](int) { ended = 1; });
    using lumivar::platform::PipeWireCameraSource;
    const PipeWireCameraSource::Settings settings{
        .name = "lumivar-test-camera", .description = "Test Camera", .layout = PipeWireCameraSource::Layout::bgrx};
    const auto camera = PipeWireCameraSource::publish(settings, [](bool shown) {
        std::printf("test camera: %s\n", shown ? "shown" : "not shown");
        std::fflush(stdout);
    });
    if (!camera) return 1;

    std::vector<std::uint8_t> frame(camera->frameBytes());
    for (int y = 0; y < settings.height; ++y)
        for (int x = 0; x < settings.width; ++x) {
            const std::uint32_t color = quarter(x, y, settings.width, settings.height);
            std::uint8_t* pixel = frame.data() + (static_cast<std::size_t>(y) * settings.width + x) * 4;
            pixel[0] = color & 0xff;
            pixel[1] = (color >> 8) & 0xff;
            pixel[2] = (color >> 16) & 0xff;
            pixel[3] = 255;
        }
    std::printf("test camera: published\n");
    std::fflush(stdout);
    while (!ended) {
        camera->send(frame.data());
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    return 0;
}
