#pragma once

#include "Base/Bytes.h"

#include <functional>
#include <memory>

namespace lumivar::receiver {

/// A camera or microphone of this computer, as a session lends it. Called on the session queue.
class LentDevice {
public:
    /// Takes the payload of one `camera` or `microphone` message, on any thread.
    using Sink = std::function<void(Bytes payload)>;

    virtual ~LentDevice() = default;

    /// The user's setting allows lending it.
    virtual bool lendingEnabled() const = 0;
    /// There is such a device, and we are not denied the use of it.
    virtual bool available() const = 0;

    /// On a device that already records, this only replaces the sink.
    virtual void start(Sink sink) = 0;
    /// Does nothing on an idle device.
    virtual void stop() = 0;
    virtual void requestKeyFrame() {}
};

/// A device that is absent here is never offered.
struct LentDevices {
    std::shared_ptr<LentDevice> camera;
    std::shared_ptr<LentDevice> microphone;
};

} // namespace lumivar::receiver
