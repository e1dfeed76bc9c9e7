#pragma once

#include "Base/Queue.h"
#include "Platform/audio/DeviceNodes.h"
#include "Platform/posix/Files.h"
#include "microphone-driver/AudioDriver.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lumivar::audiohost {

/// One driver plug-in, loaded, initialised with this host's interface, and its devices published as sound server nodes
/// whose cycles run the driver's IO. Made and used on `queue`, where rate changes are carried out too.
class LoadedDriver {
public:
    /// Null, after a line on standard error, when the file is no driver.
    static std::unique_ptr<LoadedDriver> load(const platform::Path& file, platform::DeviceNodeHost& nodes,
                                              QueueRef queue);
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    /// Publishes each device at its present rate, replacing what was published.
    void publish();
    std::size_t published() const { return devices_.size(); }
    /// Whether one of the published devices has that UID.
    bool publishes(const std::string& uid) const { return find(uid) != nullptr; }

    /// The nominal rate of a published device, as its driver tells it; none for a device of another driver.
    std::optional<int> rate(const std::string& uid) const;
    /// Asks the driver to change a device's rate, as a client of a sound server would. The driver has the host carry
    /// the change out, later on `queue`, and the device's time line starts anew: every program that plays or records
    /// starts again from there. False when the driver refuses, or the device is another driver's.
    bool setRate(const std::string& uid, int rate);

private:
    /// What the driver calls back; first, so that the driver's pointer to it leads back here.
    struct Host {
        AudioHostInterface interface;
        LoadedDriver* owner;
    };

    struct Device {
        AudioObjectID id = 0;
        AudioObjectID input = 0;
        AudioObjectID output = 0;
        platform::DeviceNodeHost::Device description;
        std::unique_ptr<platform::DeviceNodes> nodes;
    };

    LoadedDriver(void* library, AudioDriverRef driver, platform::DeviceNodeHost& nodes, QueueRef queue);

    std::optional<Device> read(AudioObjectID id) const;
    const Device* find(const std::string& uid) const;
    platform::DeviceNodeHost::Callbacks callbacks(const Device& device) const;
    void changeConfiguration(AudioObjectID device, std::uint64_t action);

    static AudioStatus propertiesChanged(const AudioHostInterface* host, AudioObjectID object, std::uint32_t count,
                                         const AudioPropertyAddress* addresses);
    static AudioStatus requestDeviceConfigurationChange(const AudioHostInterface* host, AudioObjectID device,
                                                        std::uint64_t action, void* info);

    void* const library_;
    const AudioDriverRef driver_;
    platform::DeviceNodeHost& nodes_;
    const QueueRef queue_;
    Host host_;
    std::map<AudioObjectID, Device> devices_;
};

} // namespace lumivar::audiohost
