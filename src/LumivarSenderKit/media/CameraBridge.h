#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/media/CameraSink.h"
#include "LumivarSenderKit/session/MediaBridges.h"
#include "Platform/camera/VirtualCameras.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Lends the receiver's camera to the programs of this computer. It looks twice a second whether some program shows
/// the virtual camera, asks the receiver for its camera only while one does, and feeds what comes into the camera's
/// sink; key frames are asked for when the picture cannot go on without one, but never twice within a second.
/// Main queue; the sink works on its own.
class CameraBridge final : public CameraBridging, public std::enable_shared_from_this<CameraBridge> {
public:
    static constexpr Duration pollInterval = 500ms;
    /// Between two requests for the receiver's camera or a key frame.
    static constexpr Duration requestGap = 1s;

    static std::shared_ptr<CameraBridge> make(QueueRef main, platform::VirtualCameras& cameras,
                                              std::function<void(CameraWanted)> onWanted, QueueRef sinkQueue = nullptr);
    ~CameraBridge() override;

    /// Those of the cameras that are ours, by UID or else by name; the living ones first.
    static std::vector<platform::VirtualCamera> devices(std::vector<platform::VirtualCamera> cameras);

    void poll();
    void deliver(CameraFrame frame) override;
    void stop() override;

    bool wanted() const { return wanted_; }

private:
    CameraBridge(QueueRef main, platform::VirtualCameras& cameras, std::function<void(CameraWanted)> onWanted,
                 QueueRef sinkQueue);

    void askKeyFrame();
    /// Runs on the sink's queue, which the sink outlives.
    template <class Work>
    void onSink(Work work);

    const QueueRef main_;
    platform::VirtualCameras& cameras_;
    const std::function<void(CameraWanted)> onWanted_;
    /// Shared with the work on its queue, which may outlast the bridge.
    const std::shared_ptr<CameraSink> sink_;
    Timer poll_;
    bool polling_ = true;
    bool wanted_ = false;
    std::size_t seen_ = 1;
    std::optional<std::string> openDevice_;
    Instant lastKeyRequest_{};
};

} // namespace lumivar::sender
