#pragma once

#include "Base/PixelBuffer.h"

#include <functional>
#include <memory>
#include <string>

namespace lumivar::platform {

class PipeWireLoop;

/// Records this computer's camera: the session manager's default `Video/Source`.
class PipeWireCameraCapture {
public:
    /// Called on PipeWire's thread for each picture.
    using OnPicture = std::function<void(const PixelBuffer&)>;

    /// Whether PipeWire lists a camera. Blocks for a round trip to the daemon.
    static bool available();
    /// Null when no PipeWire daemon answers or the stream is refused; the camera itself may come later.
    static std::unique_ptr<PipeWireCameraCapture> open(OnPicture onPicture);

    ~PipeWireCameraCapture();
    PipeWireCameraCapture(const PipeWireCameraCapture&) = delete;
    PipeWireCameraCapture& operator=(const PipeWireCameraCapture&) = delete;

private:
    struct Stream;

    explicit PipeWireCameraCapture(std::shared_ptr<PipeWireLoop> loop);

    const std::shared_ptr<PipeWireLoop> loop_;
    std::unique_ptr<Stream> stream_;
};

} // namespace lumivar::platform
