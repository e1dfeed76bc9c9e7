#pragma once

#include "LumivarCore/wire/CameraFrame.h"
#include "Platform/video/VideoDecoder.h"
#include "Platform/video/VideoPicture.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumivar {

/// Turns the receiver's camera frames back into pictures. It waits for a key frame, builds its decoder from the
/// parameter sets that come with it, and keeps that decoder while they stay the same. A frame that fails to decode
/// sends it back to waiting. Runs on one queue.
class CameraDecoder {
public:
    CameraDecoder() = default;
    CameraDecoder(const CameraDecoder&) = delete;
    CameraDecoder& operator=(const CameraDecoder&) = delete;

    /// Only pictures of the camera stream's size; a frame of any other size leaves the decoder as it was.
    std::optional<platform::VideoPicture> decode(const CameraFrame& frame);
    void reset();
    /// Ask the receiver for one then.
    bool needsKeyFrame() const { return !session_; }

private:
    std::unique_ptr<platform::VideoDecoder> session_;
    /// Those that `session_` was made from.
    std::vector<Bytes> parameterSets_;
};

} // namespace lumivar
