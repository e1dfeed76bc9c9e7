#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace lumivar::platform {

/// A sound device of our own that the sound server shows: a sink that programs play into and a source that they record
/// from, scheduled together. Dropping it removes both; once the destructor has returned no callback runs again.
class DeviceNodes {
public:
    virtual ~DeviceNodes() = default;

    /// The device's time line started anew, as a change of its rate does: both nodes place their next cycle by the
    /// clock alone. They keep their format, from which the server converts for every program anyway, so that the
    /// programs linked to them stay linked and undisturbed. Any thread.
    virtual void restart() = 0;
};

/// Where such devices are published.
class DeviceNodeHost {
public:
    struct Device {
        /// Both nodes carry it, so that a client can join them into one device.
        std::string uid;
        std::string name;
        /// Frames a second; the frames are interleaved stereo 32-bit floats.
        int rate = 48'000;
    };

    /// On the server's real-time thread, without a lock. `time` is the first frame's sample time on the device's one
    /// time line: a frame played at t is recorded by the cycle that covers t.
    struct Callbacks {
        std::function<void(std::span<const float> frames, std::int64_t time)> played;
        std::function<void(std::span<float> frames, std::int64_t time)> recorded;
        /// Each of the two nodes starts or stops running; on the server's own thread.
        std::function<void(bool running)> running;
    };

    virtual ~DeviceNodeHost() = default;

    /// Null when the server is missing.
    virtual std::unique_ptr<DeviceNodes> publish(const Device& device, Callbacks callbacks) = 0;
    /// The connection to the server was lost; what was published is gone.
    virtual bool lost() const = 0;
};

} // namespace lumivar::platform
