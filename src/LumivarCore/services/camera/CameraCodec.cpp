/*
 * Makes the camera stream's frames: a picture is converted by the encoder, coded, and wrapped with
 * its size and capture time. Each step may yield nothing, and the picture is then dropped without
 * a word to the caller.
 */
#include "LumivarCore/services/camera/CameraCodec.h"

#include <algorithm>

namespace lumivar::CameraCodec {

std::unique_ptr<platform::VideoCompressor> makeEncoder() {
    return platform::VideoCompressor::open({
        .profile = platform::VideoCompressor::Profile::h264Main,
        .size = {width, height},
        .bitrate = bitrate,
        .frameRate = frameRate,
        .keyFrameInterval = keyFrameInterval,
    });
}

void encode(const PixelBuffer& picture, Duration at, bool keyFrame, platform::VideoCompressor& encoder,
            const std::function<void(CameraFrame)>& deliver) {
    const auto converted = encoder.convert(picture);
    if (!converted) return;
    std::optional<platform::VideoCompressor::Coded> coded;
    try {
        coded = encoder.encode(*converted, at, keyFrame);
    } catch (const platform::VideoCompressorError&) {
        // One lost picture; the next one tries again.
        return;
    }
    if (!coded) return;
    if (auto made = frame(*coded, at)) deliver(std::move(*made));
}

// The size written is the stream's constant one, whatever the camera's picture measured. Parameter
// sets travel with key frames alone, which is where the decoder looks for them.
std::optional<CameraFrame> frame(const platform::VideoCompressor::Coded& coded, Duration at) {
    if (coded.nalUnits.empty()) return std::nullopt;
    // A time before zero is held at 0 below, since as an unsigned number it would wrap to a huge
    // one.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(at).count();
    return CameraFrame{
        .keyFrame = coded.keyframe,
        .width = width,
        .height = height,
        .captureNanos = static_cast<std::uint64_t>(std::max<std::int64_t>(0, nanos)),
        .parameterSets = coded.keyframe ? coded.parameterSets : std::vector<Bytes>{},
        .nalUnits = coded.nalUnits,
    };
}

} // namespace lumivar::CameraCodec
