/*
 * Opens a platform decoder for the stream's format and passes encoded units to it, replacing it
 * only when the format changes.
 */
#include "LumivarReceiverKit/render/VideoLayerDecoder.h"

namespace lumivar::receiver {

using platform::VideoDecoder;

bool VideoLayerDecoder::open(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets) {
    VideoDecoder::Format format{codec == VideoCodec::h264 ? VideoDecoder::Codec::h264 : VideoDecoder::Codec::hevc,
                                tenBit, parameterSets};
    // `reset` leaves `format_` as it was, so an equal format alone does not prove that there is a
    // decoder.
    if (decoder_ && format == format_) return true;
    auto decoder = VideoDecoder::open(format);
    if (!decoder) return false;
    decoder_ = std::move(decoder);
    format_ = std::move(format);
    return true;
}

std::optional<platform::VideoPicture> VideoLayerDecoder::decode(const Bytes& avcc) {
    return decoder_ ? decoder_->decode(avcc.span()) : std::nullopt;
}

} // namespace lumivar::receiver
