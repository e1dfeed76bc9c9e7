#pragma once

#include "Platform/camera/CameraInput.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace lumivar::platform {

class PipeWireConnection;
class PipeWireLoop;

/// Records this computer's camera: the `Video/Source` that the session manager names the default, else the one that it
/// ranks highest.
class PipeWireCameraCapture final : public CameraInput {
public:
    /// Called on PipeWire's thread for each picture.
    using OnPicture = CameraInputs::OnPicture;

    /// `noCamera` also when no PipeWire daemon answers; `refused` when the daemon refused the stream.
    using Failure = CameraInputs::Failure;
    using Opened = std::variant<std::unique_ptr<PipeWireCameraCapture>, Failure>;

    /// Whether PipeWire lists a camera, asked on a connection that the caller keeps: one asked every second would
    /// otherwise be a whole new context each time, its modules loaded and its thread started. Blocks for round trips
    /// to the daemon.
    static bool available(PipeWireConnection& connection);
    /// Blocks for round trips to the daemon.
    static Opened open(OnPicture onPicture);

    ~PipeWireCameraCapture() override;
    PipeWireCameraCapture(const PipeWireCameraCapture&) = delete;
    PipeWireCameraCapture& operator=(const PipeWireCameraCapture&) = delete;

    /// The camera's name as the desktop shows it.
    const std::string& name() const override { return name_; }

private:
    struct Stream;

    PipeWireCameraCapture(std::shared_ptr<PipeWireLoop> loop, std::string name);

    const std::shared_ptr<PipeWireLoop> loop_;
    const std::string name_;
    std::unique_ptr<Stream> stream_;
};

} // namespace lumivar::platform
