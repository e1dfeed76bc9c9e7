#pragma once

#include "Base/Clock.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/AudioWire.h"

#include <functional>
#include <memory>
#include <string>

namespace lumivar::sender {

/// Plays the receiver's microphone into the loopback device, and watches whether any program records from it. Lives on
/// its home queue.
class MicrophoneBridge {
public:
    virtual ~MicrophoneBridge() = default;

    /// Dropped while nobody records.
    virtual void play(const AudioWire::Packet& packet) = 0;
    /// Whether some program records from the device, so that the receiver's microphone is wanted.
    virtual bool wanted() const = 0;
    /// Any number of times; no wish is told afterwards.
    virtual void stop() = 0;
};

/// The loopback device that stands for the receiver's microphone here, and its loan as the default input. On the
/// session's audio queue.
class MicrophoneDevices {
public:
    virtual ~MicrophoneDevices() = default;

    /// The driver that this app carries, as the user knows it.
    virtual std::string driverName() const = 0;
    /// Null without a loopback device. `onWanted` runs on `home` each time the wish changes.
    virtual std::unique_ptr<MicrophoneBridge> bridge(QueueRef home, std::function<void(bool)> onWanted) = 0;
    /// Makes the loopback device the default input, cancelling a give-back that is still to come.
    virtual void lend() = 0;
    /// Puts the earlier default input back after `delay`.
    virtual void giveBack(Duration delay) = 0;
};

} // namespace lumivar::sender
