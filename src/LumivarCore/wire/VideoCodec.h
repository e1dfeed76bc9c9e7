/*
 * Names the video codecs and the texts that stand for them.
 */
#pragma once

#include "LumivarCore/wire/RawValue.h"

namespace lumivar {

enum class VideoCodec { hevc, h264 };

constexpr auto rawTexts(VideoCodec) {
    return std::array{"hevc", "h264"};
}

} // namespace lumivar
