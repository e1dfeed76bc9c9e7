#pragma once

#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarSenderKit/capture/Encoders.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace lumivar::sender {

/// The video layer of a hybrid stream. It is called on its owner's queue and codes on a queue of its own, so that
/// tiles never wait for a slow codec to take a picture.
class VideoEncoder {
public:
    struct Frame {
        VideoCodec codec = VideoCodec::hevc;
        bool keyframe = false;
        /// NAL units, each preceded by its length in 4 big-endian bytes.
        Bytes avcc;
        /// With a key frame only.
        std::vector<Bytes> parameterSets;
    };
    struct Dropped {};
    struct Failed {};
    using Output = std::variant<Frame, Dropped, Failed>;

    /// Null when no codec takes the layer.
    static std::unique_ptr<VideoEncoder> create(const Encoders& encoders, const VideoLayer& layer, double frameRate);

    /// The frames a second that such a layer sustains on synthetic pictures; 0 after any failure, and as soon as they
    /// are sure to be fewer than `leastFPS`. Any thread; blocks for seconds.
    static double benchmark(const Encoders& encoders, const VideoLayer& layer, double frameRate, double leastFPS = 3);

    VideoEncoder(VideoCodec codec, std::shared_ptr<platform::VideoCompressor> compressor, QueueRef queue);

    /// Takes a frame of any size, and is done with its pixels on return. After true, `output` is called once, on the
    /// encoder's queue; after false, never.
    bool encode(const PixelBuffer& frame, Duration time, bool forceKeyFrame, std::function<void(Output)> output);

    void setBitrate(std::int64_t bitrate);

private:
    VideoCodec codec_;
    std::shared_ptr<platform::VideoCompressor> compressor_;
    QueueRef queue_;
};

} // namespace lumivar::sender
