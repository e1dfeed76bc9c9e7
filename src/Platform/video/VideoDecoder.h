#pragma once

#include "Base/Bytes.h"
#include "Platform/video/VideoPicture.h"

#include <optional>
#include <vector>

namespace lumivar::platform {

/// Decodes a low-latency stream: one picture out for each one in. One queue at a time.
class VideoDecoder {
public:
    enum class Codec { h264, hevc };

    struct Format {
        Codec codec = Codec::h264;
        /// The depth of the pictures that come out, whatever the stream holds.
        bool tenBit = false;
        /// Bare NAL units.
        std::vector<Bytes> parameterSets;

        bool operator==(const Format&) const = default;
    };

    /// On the GPU's video engine where one opens, else in software. Null when the parameter sets describe no stream.
    static std::unique_ptr<VideoDecoder> open(const Format& format);

    virtual ~VideoDecoder() = default;

    /// Takes NAL units that each follow their length in four big-endian bytes. Nothing when they hold no sound picture;
    /// the decoder stays usable.
    virtual std::optional<VideoPicture> decode(ByteSpan nalUnits) = 0;
};

} // namespace lumivar::platform
