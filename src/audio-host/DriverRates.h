#pragma once

#include "Platform/audio/RateServer.h"
#include "audio-host/LoadedDriver.h"

#include <memory>
#include <vector>

namespace lumivar::audiohost {

/// The host's rate socket: each request goes to the driver whose device it names, on the drivers' queue, as a
/// client's request would under a sound server. The drivers outlive it.
class DriverRates {
public:
    /// Throws `std::system_error`.
    DriverRates(const platform::Path& socket, const std::vector<std::unique_ptr<LoadedDriver>>& drivers,
                QueueRef queue);

private:
    /// On the queue; null for a device of no driver here.
    LoadedDriver* driverOf(const std::string& uid) const;

    const std::vector<std::unique_ptr<LoadedDriver>>& drivers_;
    const QueueRef queue_;
    /// Last, so that it stops before what its requests reach.
    platform::RateServer server_;
};

} // namespace lumivar::audiohost
