#pragma once

#include "Base/Bytes.h"
#include "Base/Clock.h"
#include "Base/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lumivar::platform {

class VideoCompressorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Codes live video as 4:2:0 in BT.709's video range. Nothing is reordered or held back: a picture comes out of the
/// call that takes it in.
///
/// `convert` is called from one queue; `encode` and `setBitrate` from one queue too, which may be another.
class VideoCompressor {
public:
    enum class Profile { h264Main, h264High, hevcMain, hevcMain10 };

    struct Settings {
        Profile profile = Profile::h264High;
        Size size;
        /// Bits a second.
        std::int64_t bitrate = 0;
        double frameRate = 0;
        /// The most frames from one key frame to the next. Without it they come only when they are asked for.
        std::optional<int> keyFrameInterval;
    };

    /// A picture in the layout of the compressor that made it.
    class Picture {
    public:
        virtual ~Picture() = default;
    };

    struct Coded {
        bool keyframe = false;
        /// NAL units, each preceded by its length in 4 big-endian bytes.
        Bytes nalUnits;
        /// Bare NAL units; with a key frame only.
        std::vector<Bytes> parameterSets;
    };

    /// On the GPU's video engine where one opens, else in software. Null when no codec takes the settings.
    static std::unique_ptr<VideoCompressor> open(const Settings& settings);

    virtual ~VideoCompressor() = default;

    /// Scales the whole of `pixels` to the video's size. Null when that fails.
    virtual std::unique_ptr<Picture> convert(const PixelBuffer& pixels) = 0;

    /// Uses the picture up. None when the codec chose to drop it. Throws `VideoCompressorError`.
    virtual std::optional<Coded> encode(Picture& picture, Duration time, bool forceKeyFrame) = 0;

    /// Holds from the next picture on, which some codecs then make a key frame.
    virtual void setBitrate(std::int64_t bitrate) = 0;
};

} // namespace lumivar::platform
