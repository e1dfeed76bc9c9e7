/*
 * Passes both camera calls on to `PipeWireCameraCapture`, with the search on the kept connection.
 */
#include "Platform/camera/PipeWireCameraInputs.h"

#include "Platform/camera/PipeWireCameraCapture.h"

namespace lumivar::platform {

bool PipeWireCameraInputs::available() {
    return PipeWireCameraCapture::available(search_);
}

CameraInputs::Opened PipeWireCameraInputs::open(OnPicture onPicture) {
    auto opened = PipeWireCameraCapture::open(std::move(onPicture));
    // The two variants are different types, so the failure or the capture is moved over by hand.
    if (const auto* failure = std::get_if<Failure>(&opened)) return *failure;
    return std::unique_ptr<CameraInput>(std::move(std::get<std::unique_ptr<PipeWireCameraCapture>>(opened)));
}

} // namespace lumivar::platform
