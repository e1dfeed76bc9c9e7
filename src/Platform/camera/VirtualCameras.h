#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::platform {

/// A virtual camera as this computer lists it. What could not be read is none.
struct VirtualCamera {
    /// Where the camera is reached; stable while it is installed.
    std::string id;
    std::optional<std::string> uid;
    std::optional<std::string> name;
    std::optional<bool> alive;
    /// "1" while some program shows the camera, "0" otherwise.
    std::optional<std::string> shown;

    bool operator==(const VirtualCamera&) const = default;
};

/// Why a camera's sink did not open. `status` says what the system answered.
class VirtualCameraError : public std::runtime_error {
public:
    enum class Stage { noBufferQueue, notTaken };

    VirtualCameraError(Stage stage, std::string status)
        : std::runtime_error(status), stage(stage), status(std::move(status)) {}

    Stage stage;
    std::string status;
};

/// The client side of a camera's sink: frames handed to it are what the camera shows. One queue.
class CameraSinkStream {
public:
    virtual ~CameraSinkStream() = default;

    /// A frame handed over now would be taken.
    virtual bool hasRoom() = 0;
    /// Takes one frame of the sink's layout (see `CameraSinkWire`). False when it was not taken.
    virtual bool enqueue(const std::uint8_t* frame, std::uint64_t nanos) = 0;
};

/// The virtual cameras of this computer, which the sender feeds. Any one queue.
class VirtualCameras {
public:
    virtual ~VirtualCameras() = default;

    /// In a stable order.
    virtual std::vector<VirtualCamera> list() = 0;
    /// Throws `VirtualCameraError`.
    virtual std::unique_ptr<CameraSinkStream> open(const std::string& id) = 0;
};

} // namespace lumivar::platform
