/*
 * Loads a driver plug-in from a shared library, reads its devices through property calls and
 * publishes each as nodes whose callbacks run the driver's IO. A rate change makes a round trip:
 * setRate sets the property, the driver calls requestDeviceConfigurationChange, and the work
 * posted from there has changeConfiguration let the driver perform it and restart the nodes. These
 * paths share devices_ without a lock, so they rely on running on the queue.
 */
#include "audio-host/LoadedDriver.h"

#include <dlfcn.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace lumivar::audiohost {
namespace {

using audio::code;

constexpr const char* factoryName = "MicrophoneDriverFactory";

// None when the driver reports an error or writes another size than Value has: a driver that
// answers a double with 4 bytes gives nothing, not a half-filled number.
template <class Value>
std::optional<Value> property(AudioDriverRef driver, AudioObjectID object, std::uint32_t selector,
                              std::uint32_t scope = audio::scopeGlobal) {
    const AudioPropertyAddress address{selector, scope, 0};
    Value value{};
    std::uint32_t size = 0;
    if ((*driver)->getPropertyData(driver, object, 0, &address, 0, nullptr, sizeof value, &size, &value) != 0 ||
        size != sizeof value)
        return std::nullopt;
    return value;
}

// Asks for the size first and then for the data, so 12 bytes make room for three IDs. The second
// call may report fewer bytes, hence the final resize. A failure looks the same as an empty list.
std::vector<AudioObjectID> objects(AudioDriverRef driver, AudioObjectID object, std::uint32_t selector,
                                   std::uint32_t scope = audio::scopeGlobal) {
    const AudioPropertyAddress address{selector, scope, 0};
    std::uint32_t size = 0;
    if ((*driver)->getPropertyDataSize(driver, object, 0, &address, 0, nullptr, &size) != 0) return {};
    std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID));
    if (ids.empty() ||
        (*driver)->getPropertyData(driver, object, 0, &address, 0, nullptr, size, &size, ids.data()) != 0)
        return {};
    ids.resize(size / sizeof(AudioObjectID));
    return ids;
}

std::optional<std::string> text(AudioDriverRef driver, AudioObjectID object, std::uint32_t selector) {
    // The driver hands out a pointer; the characters are copied, so the result does not depend on
    // how long the driver keeps them.
    const auto value = property<const char*>(driver, object, selector);
    return value && *value ? std::optional<std::string>(*value) : std::nullopt;
}

} // namespace

std::unique_ptr<LoadedDriver> LoadedDriver::load(const platform::Path& file, platform::DeviceNodeHost& nodes,
                                                 QueueRef queue) {
    // RTLD_NOW makes a missing function fail here and not in the middle of IO. RTLD_LOCAL keeps
    // the symbols of one driver from resolving those of the next, as all export the same factory
    // name.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::cerr << "audio host: cannot load " << file << ": " << dlerror() << "\n";
        return nullptr;
    }
    const auto factory = reinterpret_cast<AudioDriverFactory>(dlsym(library, factoryName));
    void* made = factory ? factory(nullptr, &audio::audioDriverType) : nullptr;
    void* driver = nullptr;
    if (made) {
        auto* const* table = static_cast<AudioDriverInterface* const*>(made);
        // The query yields a reference of its own, which the destructor gives back; the factory's
        // is released whether or not the query succeeds.
        if ((*table)->queryInterface(made, audio::audioDriverInterface, &driver) != 0) driver = nullptr;
        (*table)->release(made);
    }
    if (!driver) {
        std::cerr << "audio host: " << file << " has no audio driver (" << factoryName << ")\n";
        dlclose(library);
        return nullptr;
    }
    return std::unique_ptr<LoadedDriver>(
        new LoadedDriver(library, static_cast<AudioDriverRef>(driver), nodes, std::move(queue)));
}

// The driver is initialised in the body, when all members are set, so that a callback during the
// call already finds the owner and the queue. It is given the address of host_, so this object
// must stay where it is.
LoadedDriver::LoadedDriver(void* library, AudioDriverRef driver, platform::DeviceNodeHost& nodes, QueueRef queue)
    : library_(library), driver_(driver), nodes_(nodes),
      queue_(std::move(queue)), host_{{propertiesChanged, requestDeviceConfigurationChange}, this} {
    (*driver_)->initialize(driver_, &host_.interface);
}

LoadedDriver::~LoadedDriver() {
    // The nodes' callbacks run the driver's IO: they end before it goes.
    devices_.clear();
    (*driver_)->release(const_cast<AudioDriverInterface**>(driver_));
    // Last, since the code that release runs lies in this library.
    dlclose(library_);
}

// The old nodes go before new ones are made. A device that cannot be read or published is skipped,
// so published() may be lower than the number of devices the driver lists.
void LoadedDriver::publish() {
    devices_.clear();
    for (const AudioObjectID id : objects(driver_, 1, code("dev#"))) {
        auto device = read(id);
        if (!device) continue;
        device->nodes = nodes_.publish(device->description, callbacks(*device));
        if (!device->nodes) continue;
        std::cerr << "audio host: " << device->description.name << " (" << device->description.uid << ") at "
                  << device->description.rate << " Hz\n";
        // The device can be moved after its callbacks were made, because they hold copies of its
        // IDs and no reference to it.
        devices_.emplace(id, std::move(*device));
    }
}

std::optional<LoadedDriver::Device> LoadedDriver::read(AudioObjectID id) const {
    const auto uid = text(driver_, id, code("uid "));
    const auto name = text(driver_, id, code("lnam"));
    const auto rate = property<double>(driver_, id, code("nsrt"));
    const auto inputs = objects(driver_, id, code("stm#"), audio::scopeInput);
    const auto outputs = objects(driver_, id, code("stm#"), audio::scopeOutput);
    // A device needs at least one stream in each direction, and only the first of each is used.
    // The rate is rounded, so 44099.9996 becomes 44100.
    if (!uid || !name || !rate || *rate <= 0 || inputs.empty() || outputs.empty()) return std::nullopt;
    return Device{.id = id,
                  .input = inputs.front(),
                  .output = outputs.front(),
                  .description = {.uid = *uid, .name = *name, .rate = static_cast<int>(std::lround(*rate))}};
}

platform::DeviceNodeHost::Callbacks LoadedDriver::callbacks(const Device& device) const {
    const AudioDriverRef driver = driver_;
    const AudioObjectID id = device.id;
    return {
        .played =
            [driver, id, output = device.output](std::span<const float> frames, std::int64_t time) {
                // Playing passes its time in the third field, recording in the second. The samples
                // come two to a frame: a span of 512 floats is 256 frames.
                const AudioIOCycleInfo cycle{0, 0, static_cast<double>(time)};
                (*driver)->doIOOperation(driver, id, output, 0, audio::writeMix,
                                         static_cast<std::uint32_t>(frames.size() / 2), &cycle,
                                         const_cast<float*>(frames.data()), nullptr);
            },
        .recorded =
            [driver, id, input = device.input](std::span<float> frames, std::int64_t time) {
                const AudioIOCycleInfo cycle{0, static_cast<double>(time), 0};
                (*driver)->doIOOperation(driver, id, input, 0, audio::readInput,
                                         static_cast<std::uint32_t>(frames.size() / 2), &cycle, frames.data(), nullptr);
            },
        .running =
            [driver, id](bool running) {
                if (running)
                    (*driver)->startIO(driver, id, 0);
                else
                    (*driver)->stopIO(driver, id, 0);
            },
    };
}

// The map is keyed by object ID, so a UID takes a walk through it. The pointer holds until the
// next publish clears the map.
const LoadedDriver::Device* LoadedDriver::find(const std::string& uid) const {
    for (const auto& [id, device] : devices_)
        if (device.description.uid == uid) return &device;
    return nullptr;
}

std::optional<int> LoadedDriver::rate(const std::string& uid) const {
    const Device* device = find(uid);
    if (!device) return std::nullopt;
    // Asked of the driver anew, as the rate in the description stays as it was at publishing.
    const auto rate = property<double>(driver_, device->id, code("nsrt"));
    return rate && *rate > 0 ? std::optional(static_cast<int>(std::lround(*rate))) : std::nullopt;
}

bool LoadedDriver::setRate(const std::string& uid, int rate) {
    const Device* device = find(uid);
    if (!device) return false;
    const AudioPropertyAddress address{code("nsrt"), audio::scopeGlobal, 0};
    const auto value = static_cast<double>(rate);
    return (*driver_)->setPropertyData(driver_, device->id, 0, &address, 0, nullptr, sizeof value, &value) == 0;
}

void LoadedDriver::changeConfiguration(AudioObjectID device, std::uint64_t action) {
    // The driver changes first; if it fails, the nodes run on undisturbed. The device is then
    // looked up by ID, since it may have gone between the request and this call.
    if ((*driver_)->performDeviceConfigurationChange(driver_, device, action, nullptr) != 0) return;
    const auto found = devices_.find(device);
    if (found == devices_.end() || !found->second.nodes) return;
    // The nodes stay, so that the programs linked to them stay too, and start their time line anew, as the driver did.
    found->second.nodes->restart();
    std::cerr << "audio host: " << found->second.description.name << " at " << action << " Hz\n";
}

AudioStatus LoadedDriver::propertiesChanged(const AudioHostInterface*, AudioObjectID, std::uint32_t,
                                            const AudioPropertyAddress*) {
    // The stream flags are the only ones that a driver tells of, and the nodes do not show them.
    return 0;
}

AudioStatus LoadedDriver::requestDeviceConfigurationChange(const AudioHostInterface* host, AudioObjectID device,
                                                           std::uint64_t action, void*) {
    // The interface is the first member of Host, so the pointer the driver got in initialize is
    // also the address of the whole Host, which names the owner.
    LoadedDriver* const self = reinterpret_cast<const Host*>(host)->owner;
    // Posted and not called directly, because the request can arrive while the driver is still
    // inside the setPropertyData call of setRate.
    self->queue_->post([self, device, action] { self->changeConfiguration(device, action); });
    return 0;
}

} // namespace lumivar::audiohost
