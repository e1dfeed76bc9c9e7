#pragma once

#include "Base/PixelBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace lumivar::platform {

/// One recording of this computer's camera. Dropping it stops the recording and waits for a picture under way, so
/// never drop it while holding a lock that the pictures take.
class CameraInput {
public:
    virtual ~CameraInput() = default;

    /// The camera's name as the desktop shows it.
    virtual const std::string& name() const = 0;
};

/// Where this computer's camera is recorded.
class CameraInputs {
public:
    /// Called on the camera's own thread for each picture.
    using OnPicture = std::function<void(const PixelBuffer&)>;

    /// Why no recording opened.
    enum class Failure {
        /// No camera is there, or nothing that lists one.
        noCamera,
        /// The camera was there but refused us.
        refused,
    };
    using Opened = std::variant<std::unique_ptr<CameraInput>, Failure>;

    virtual ~CameraInputs() = default;

    /// Whether there is a camera to record. Any thread; blocks for round trips to the daemon that lists them.
    virtual bool available() = 0;
    /// Records the camera that the desktop makes the default. Any thread; blocks as `available` does.
    virtual Opened open(OnPicture onPicture) = 0;
};

} // namespace lumivar::platform
