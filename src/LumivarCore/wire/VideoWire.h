#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/VideoCodec.h"

#include <vector>

/// The payloads of the video layer, `videoParams` and `videoFrame`. The parsers throw `FramingError`.
namespace lumivar::VideoWire {

struct Params {
    VideoCodec codec = VideoCodec::hevc;
    std::vector<Bytes> sets;

    bool operator==(const Params&) const = default;
};

struct Frame {
    bool keyframe = false;
    /// NAL units, each preceded by its length in 4 big-endian bytes.
    Bytes avcc;

    bool operator==(const Frame&) const = default;
};

/// For at most 255 parameter sets.
Bytes params(VideoCodec codec, const std::vector<Bytes>& sets);
Params parseParams(const Bytes& payload);

/// The parts of one message; the picture is not copied.
std::vector<Bytes> frame(bool keyframe, Bytes avcc);
Frame parseFrame(const Bytes& payload);

} // namespace lumivar::VideoWire
