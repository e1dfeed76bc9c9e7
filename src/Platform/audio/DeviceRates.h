#pragma once

#include <optional>
#include <string>

namespace lumivar::platform {

/// The nominal rate of a loopback device that the audio host publishes. Changing it restarts the device for every
/// program that plays into it or records from it, as it would under a sound server that ran the driver itself. Blocks;
/// any thread.
class DeviceRates {
public:
    virtual ~DeviceRates() = default;

    /// None when the device is not there, or its host can't be reached.
    virtual std::optional<int> rate(const std::string& uid) = 0;
    /// False when the device refuses the rate, is not there, or its host can't be reached.
    virtual bool setRate(const std::string& uid, int rate) = 0;
};

} // namespace lumivar::platform
