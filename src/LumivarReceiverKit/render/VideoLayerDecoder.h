#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/VideoCodec.h"
#include "Platform/video/VideoDecoder.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumivar::receiver {

/// The decoder of the stream's video layer, kept for as long as the sender's parameters stay the same. Decode queue.
class VideoLayerDecoder {
public:
    /// Keeps the decoder when nothing differs, and also when the parameter sets are refused.
    bool open(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets);
    /// Nothing without a decoder, or when the units hold no sound picture.
    std::optional<platform::VideoPicture> decode(const Bytes& avcc);
    void reset() { decoder_.reset(); }

private:
    std::unique_ptr<platform::VideoDecoder> decoder_;
    platform::VideoDecoder::Format format_;
};

} // namespace lumivar::receiver
