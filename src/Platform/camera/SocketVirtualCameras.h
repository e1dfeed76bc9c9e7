#pragma once

#include "Platform/camera/VirtualCameras.h"
#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// Cameras that publish a sink socket in a folder of this user's runtime folder, one socket each, named by the
/// camera's UID.
class SocketVirtualCameras final : public VirtualCameras {
public:
    /// The folder in which every camera of this user publishes its sink.
    static Path folder();

    explicit SocketVirtualCameras(Path folder = SocketVirtualCameras::folder()) : folder_(std::move(folder)) {}

    std::vector<VirtualCamera> list() override;
    std::unique_ptr<CameraSinkStream> open(const std::string& id) override;

private:
    const Path folder_;
};

} // namespace lumivar::platform
