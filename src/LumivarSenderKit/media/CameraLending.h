#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/session/MediaBridges.h"
#include "Platform/camera/VirtualCameras.h"

#include <functional>
#include <memory>

namespace lumivar::sender {

/// The camera's share of a session's media: the virtual camera that takes the receiver's camera. Main queue.
class CameraLending {
public:
    CameraLending(QueueRef main, platform::VirtualCameras& cameras) : main_(std::move(main)), cameras_(cameras) {}

    bool hasVirtualCamera() const;
    std::shared_ptr<CameraBridging> makeCamera(std::function<void(CameraWanted)> onWanted) const;

private:
    const QueueRef main_;
    platform::VirtualCameras& cameras_;
};

} // namespace lumivar::sender
