#pragma once

#include "Base/Queue.h"
#include "LumivarCore/services/camera/CameraDecoder.h"
#include "LumivarSenderKit/media/CameraBacklog.h"
#include "Platform/camera/VirtualCameras.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Decodes the receiver's camera and feeds the pictures into a virtual camera's sink. Every operation but the
/// constructor runs on its own queue, "lumivar.camera", so they never overlap.
class CameraSink {
public:
    CameraSink(platform::VirtualCameras& cameras, QueueRef queue);

    const QueueRef& queue() const { return queue_; }
    CameraBacklog& backlog() { return backlog_; }

    /// Nothing when a sink is open.
    void open(const std::string& device);
    /// Nothing when none is open.
    void close();
    /// Takes the frame out of the backlog in every case. `needsKeyFrame` is called when the decoder waits for one.
    void decodeAndWrite(const CameraFrame& frame, const std::function<void()>& needsKeyFrame);
    /// Only a picture of the camera stream's size, and only while the sink has room.
    void write(const platform::VideoPicture& picture);

    int written() const { return written_; }

private:
    platform::VirtualCameras& cameras_;
    const QueueRef queue_;
    CameraBacklog backlog_;
    CameraDecoder decoder_;
    std::unique_ptr<platform::CameraSinkStream> sink_;
    /// The sink's layout, reused from frame to frame.
    std::vector<std::uint8_t> frame_;
    int written_ = 0;
};

/// The picture in the sink's layout: luma, then interleaved Cb and Cr. False unless it is 8-bit and of that size.
bool toSinkLayout(const platform::VideoPicture& picture, std::vector<std::uint8_t>& frame);

} // namespace lumivar::sender
