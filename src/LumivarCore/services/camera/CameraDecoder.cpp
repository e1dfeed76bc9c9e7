/*
 * Decodes camera frames with a session that lasts from one key frame to the next failure or change
 * of parameter sets. Frames that come while there is no session are dropped.
 */
#include "LumivarCore/services/camera/CameraDecoder.h"

#include "LumivarCore/services/camera/CameraCodec.h"

namespace lumivar {
namespace {

bool hasStreamSize(Size size) {
    return size.width == CameraCodec::width && size.height == CameraCodec::height;
}

} // namespace

std::optional<platform::VideoPicture> CameraDecoder::decode(const CameraFrame& frame) {
    if (!hasStreamSize({frame.width, frame.height})) return std::nullopt;
    if (frame.keyFrame && (!session_ || frame.parameterSets != parameterSets_)) {
        // The old session goes before the new one is opened, so a failure from here on leaves none
        // and `needsKeyFrame` turns true.
        reset();
        if (frame.parameterSets.empty()) return std::nullopt;
        session_ = platform::VideoDecoder::open(
            {.codec = platform::VideoDecoder::Codec::h264, .tenBit = false, .parameterSets = frame.parameterSets});
        if (!session_) return std::nullopt;
        parameterSets_ = frame.parameterSets;
    }
    if (!session_) return std::nullopt;
    auto picture = session_->decode(frame.nalUnits);
    if (!picture) {
        // The next key frame builds the decoder again.
        reset();
        return std::nullopt;
    }
    // The coded picture carries its own size, which need not match the frame's fields checked
    // above.
    if (!hasStreamSize(picture->size())) return std::nullopt;
    return picture;
}

void CameraDecoder::reset() {
    session_.reset();
    parameterSets_.clear();
}

} // namespace lumivar
