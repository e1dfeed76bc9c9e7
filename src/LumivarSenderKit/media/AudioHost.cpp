/*
 * Keeps an installed copy of the audio host current and runs it as a user service. Both entry
 * points look for drivers and refresh the copy through `place` before starting the program, so the
 * service runs the build that the app carries.
 */
#include "LumivarSenderKit/media/AudioHost.h"

#include "LumivarCore/services/Product.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"
#include "Platform/launch/SystemdUserManager.h"

#include <filesystem>
#include <system_error>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view programName = "lumivar-audio-host";

} // namespace

AudioHost::Places AudioHost::Places::current(const platform::Bundle& app) {
    const platform::Folders folders = platform::Folders::current();
    const Product::Identity identity = Product::Identity::read(app.info());
    return {.prefix = identity.idPrefix,
            .carried = app.library() / "Audio" / programName,
            .installed = folders.data / identity.idPrefix / "AudioHost" / programName,
            .units = folders.agents(),
            .runtime = folders.runtime,
            .drivers = folders.audioPlugIns()};
}

// `program_` is built from `places_`, so `places_` must stay declared first.
AudioHost::AudioHost(Places places, platform::ServiceManager& services)
    : places_(std::move(places)), program_({.service = places_.prefix + ".audio-host.service",
                                            .description = "Audio host of " + places_.prefix,
                                            .program = places_.installed,
                                            .units = places_.units,
                                            .pidFile = places_.runtime / (places_.prefix + ".audio-host.pid"),
                                            .home = places_.installed.parent_path()},
                                           services) {}

AudioHost& AudioHost::shared() {
    // The host keeps a reference to `services`, which is therefore constructed first and destroyed
    // last.
    static platform::SystemdUserManager services;
    static AudioHost host(Places::current(), services);
    return host;
}

void AudioHost::ensureRunning() {
    if (!hasDrivers()) return;
    // A host of another build keeps running from the replaced copy until it is ended.
    if (place()) program_.stop();
    program_.start();
}

void AudioHost::reload() {
    // Stopping comes before the driver check, so that a host without drivers ends too. The answer
    // of `place` does not matter here, as nothing is running.
    program_.stop();
    if (!hasDrivers()) return;
    place();
    program_.start();
}

bool AudioHost::hasDrivers() const {
    // With the error code, a missing folder yields an empty listing instead of an exception, and
    // so counts as no drivers.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(places_.drivers, error))
        if (entry.path().extension() == ".driver") return true;
    return false;
}

bool AudioHost::place() {
    const auto carried = platform::readFile(places_.carried);
    if (!carried) throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory));
    const auto installed = platform::readFile(places_.installed);
    if (installed == carried) return false;
    // Written beside and renamed over, so that a host that starts meanwhile never finds half a program.
    platform::writeFileAtomically(places_.installed, *carried, 0755);
    // False on a first installation, when no earlier copy could still be running.
    return installed.has_value();
}

} // namespace lumivar::sender
