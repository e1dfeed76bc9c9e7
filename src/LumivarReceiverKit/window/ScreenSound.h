#pragma once

#include "LumivarCore/wire/AudioWire.h"
#include "LumivarCore/wire/OutputLevel.h"

#include <functional>
#include <optional>

namespace lumivar::receiver {

/// The sound that goes with the picture: the sender's packets, played at the sender's output level.
class ScreenSound {
public:
    virtual ~ScreenSound() = default;

    // On any queue.

    virtual void play(const AudioWire::Packet& packet) = 0;
    /// Drops what is buffered.
    virtual void stop() = 0;
    virtual std::optional<double> bufferedSeconds() const = 0;
    virtual int underruns() const = 0;

    // On the main queue.

    virtual void follow(OutputLevel level) = 0;
    /// Stops following, and gives each output the level that it had before.
    virtual void restore() = 0;

    /// The user changed the level by hand while it was being followed.
    std::function<void(OutputLevel)> onLocalChange;
};

} // namespace lumivar::receiver
