#pragma once

#include "Base/PixelBuffer.h"
#include "Base/Queue.h"
#include "LumivarReceiverKit/session/LentDevice.h"
#include "Platform/camera/CameraInput.h"
#include "Platform/defaults/Defaults.h"

#include <memory>
#include <mutex>

namespace lumivar::platform {
class VideoCompressor;
} // namespace lumivar::platform

namespace lumivar::receiver {

/// Records this computer's camera for a sender, as H.264 camera frames. Its own queue, "ombrel.camera", opens and
/// closes the camera; pictures arrive on the camera's thread and are coded there. Any thread may call it.
class CameraRecorder final : public LentDevice, public std::enable_shared_from_this<CameraRecorder> {
public:
    static std::shared_ptr<CameraRecorder> make(platform::CameraInputs& cameras, platform::Defaults& defaults);
    ~CameraRecorder() override;

    bool lendingEnabled() const override;
    bool available() const override;
    void start(Sink sink) override;
    void stop() override;
    void requestKeyFrame() override;

private:
    CameraRecorder(platform::CameraInputs& cameras, platform::Defaults& defaults);

    void open(int generation);
    void compress(const PixelBuffer& picture);

    platform::CameraInputs& cameras_;
    platform::Defaults& defaults_;
    const QueueRef queue_;

    /// Guards what follows. Never held while the capture is opened or closed: its pictures take it.
    mutable std::mutex mutex_;
    std::unique_ptr<platform::CameraInput> capture_;
    std::unique_ptr<platform::VideoCompressor> compressor_;
    Sink sink_;
    /// Raised by every start and stop; a set-up that finds another is dropped.
    int generation_ = 0;
    bool keyFrameDue_ = true;
    bool opening_ = false;
};

/// Whether the user's setting under `key` lends the device: anything but a stored false does.
bool lendingEnabled(const platform::Defaults& defaults, const std::string& key);

} // namespace lumivar::receiver
