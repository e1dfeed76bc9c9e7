// The audio host stands for the system's audio server towards our driver plug-ins: it loads every driver bundle in the
// driver folder and publishes each driver's devices on the sound server, whose cycles run the driver's IO. Reloading
// the drivers means restarting this program, and nothing else. A program of this user may ask it, on its rate socket in
// the user's runtime folder, to change a device's rate, which restarts the device for every program that uses it.
//
//   lumivar-audio-host [--drivers FOLDER]

#include "Base/SerialQueue.h"
#include "Platform/audio/PipeWireDeviceNodes.h"
#include "Platform/audio/RateRequest.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"
#include "audio-host/DriverRates.h"
#include "audio-host/LoadedDriver.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace lumivar::audiohost {
namespace {

using platform::Path;

constexpr const char* defaultFolder = "/usr/local/lib/lumivar/audio";
/// How soon a sound server that went away is looked for again.
constexpr Duration reconnectPause = 1s;

volatile std::sig_atomic_t stopping = 0;

void stop(int) {
    stopping = 1;
}

std::vector<Path> driverBundles(const Path& folder) {
    std::vector<Path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".driver" && entry.is_directory())
            if (const auto executable = platform::Bundle(entry.path()).executable()) found.push_back(*executable);
    std::ranges::sort(found);
    return found;
}

int run(const Path& folder) {
    platform::PipeWireDeviceNodes nodes;
    const QueueRef queue = std::make_shared<SerialQueue>("lumivar.audio-host");
    std::vector<std::unique_ptr<LoadedDriver>> drivers;
    queue->sync([&] {
        for (const Path& file : driverBundles(folder))
            if (auto driver = LoadedDriver::load(file, nodes, queue)) drivers.push_back(std::move(driver));
    });
    if (drivers.empty()) std::cerr << "audio host: no driver in " << folder << "\n";

    std::optional<DriverRates> rates;
    try {
        rates.emplace(platform::Folders::current().runtime / platform::RateRequest::socketName, drivers, queue);
    } catch (const std::system_error& error) {
        std::cerr << "audio host: no rate socket: " << error.what() << "\n";
    }

    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    bool published = false;
    while (!stopping) {
        if (!published || nodes.lost())
            queue->sync([&] {
                published = true;
                for (const auto& driver : drivers) {
                    driver->publish();
                    published = published && driver->published() > 0;
                }
            });
        std::this_thread::sleep_for(reconnectPause);
    }
    // The socket's requests reach the drivers: it closes first.
    rates.reset();
    queue->sync([&] { drivers.clear(); });
    return 0;
}

} // namespace
} // namespace lumivar::audiohost

int main(int argc, char** argv) {
    lumivar::platform::Path folder = lumivar::audiohost::defaultFolder;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--drivers" && index + 1 < argc) {
            folder = argv[++index];
        } else {
            std::cerr << "usage: lumivar-audio-host [--drivers FOLDER]\n";
            return 64;
        }
    }
    return lumivar::audiohost::run(folder);
}
