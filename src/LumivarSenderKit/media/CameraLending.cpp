#include "LumivarSenderKit/media/CameraLending.h"

#include "LumivarSenderKit/media/CameraBridge.h"

namespace lumivar::sender {

bool CameraLending::hasVirtualCamera() const {
    return !CameraBridge::devices(cameras_.list()).empty();
}

std::shared_ptr<CameraBridging> CameraLending::makeCamera(std::function<void(CameraWanted)> onWanted) const {
    return CameraBridge::make(main_, cameras_, std::move(onWanted));
}

} // namespace lumivar::sender
