#include "LumivarSenderKit/media/CameraSink.h"

#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/camera/CameraCodec.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/camera/CameraSinkWire.h"

#include <cstring>

namespace lumivar::sender {

namespace Wire = platform::CameraSinkWire;

static_assert(Wire::width == CameraCodec::width && Wire::height == CameraCodec::height);

bool toSinkLayout(const platform::VideoPicture& picture, std::vector<std::uint8_t>& frame) {
    if (picture.tenBit || picture.size() != Size{Wire::width, Wire::height}) return false;
    frame.resize(Wire::frameBytes);
    const auto& [luma, cb, cr] = picture.planes;
    std::uint8_t* out = frame.data();
    for (int y = 0; y < Wire::height; ++y, out += Wire::width)
        std::memcpy(out, luma.data + static_cast<std::size_t>(y) * luma.bytesPerRow, Wire::width);
    for (int y = 0; y < Wire::height / 2; ++y) {
        const std::uint8_t* blue = cb.data + static_cast<std::size_t>(y) * cb.bytesPerRow;
        const std::uint8_t* red = cr.data + static_cast<std::size_t>(y) * cr.bytesPerRow;
        for (int x = 0; x < Wire::width / 2; ++x) {
            *out++ = blue[x];
            *out++ = red[x];
        }
    }
    return true;
}

CameraSink::CameraSink(platform::VirtualCameras& cameras, QueueRef queue)
    : cameras_(cameras), queue_(std::move(queue)) {}

void CameraSink::open(const std::string& device) {
    if (sink_) return;
    decoder_.reset();
    written_ = 0;
    try {
        sink_ = cameras_.open(device);
    } catch (const platform::VirtualCameraError& error) {
        const std::string& name = Product::cameraName();
        senderLog(error.stage == platform::VirtualCameraError::Stage::noBufferQueue
                      ? "camera: no buffer queue from " + name + " (" + error.status + ")"
                      : "camera: " + name + " did not take frames (" + error.status + ")");
    }
}

void CameraSink::close() {
    if (!sink_) return;
    sink_.reset();
    decoder_.reset();
    senderLog("camera: " + std::to_string(written_) + " frames shown");
}

void CameraSink::decodeAndWrite(const CameraFrame& frame, const std::function<void()>& needsKeyFrame) {
    if (sink_) {
        if (const auto picture = decoder_.decode(frame))
            write(*picture);
        else if (decoder_.needsKeyFrame())
            needsKeyFrame();
    }
    backlog_.leave();
}

void CameraSink::write(const platform::VideoPicture& picture) {
    if (!sink_ || !sink_->hasRoom() || !toSinkLayout(picture, frame_)) return;
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    if (!sink_->enqueue(frame_.data(), static_cast<std::uint64_t>(nanos.count()))) return;
    if (++written_ == 1) senderLog("camera: first frame shown");
}

} // namespace lumivar::sender
