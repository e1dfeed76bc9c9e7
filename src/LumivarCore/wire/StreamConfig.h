#pragma once

#include "LumivarCore/wire/LinkKind.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/Record.h"
#include "LumivarCore/wire/VideoCodec.h"

#include <cstdint>
#include <optional>

namespace lumivar {

/// How the picture travels: as texture tiles only, or as tiles with a video layer.
enum class StreamPath { tile, hybrid };

constexpr auto rawTexts(StreamPath) {
    return std::array{"tile", "hybrid"};
}

enum class StreamColor { sRGB, displayP3 };

constexpr auto rawTexts(StreamColor) {
    return std::array{"srgb", "p3"};
}

struct VideoLayer {
    VideoCodec codec = VideoCodec::hevc;
    PixelSize pixels;
    /// The encoder's target, in bits a second.
    std::int64_t bitrate = 0;
    bool tenBit = false;

    LUMIVAR_RECORD(VideoLayer, codec, pixels, bitrate, tenBit);
};

/// How the stream is made; the payload of `config` and `reconfigure`.
struct StreamConfig {
    StreamPath path = StreamPath::tile;
    PixelSize streamPixels;
    /// With path `hybrid` only.
    std::optional<VideoLayer> video;
    LinkKind linkKind = LinkKind::thunderbolt;
    /// The stream is the link quality test, not the sender's display.
    bool test = false;
    double frameRate = 0;
    std::optional<StreamColor> color;

    LUMIVAR_RECORD(StreamConfig, path, streamPixels, video, linkKind, test, frameRate, color);

    StreamColor colorSpace() const { return color.value_or(StreamColor::sRGB); }

    /// The receiver's check before the picture sizes anything: whole blocks, 16 by 16 to 7680 by 4320 pixels, and 1 to
    /// 480 frames a second.
    bool isPlausible() const;

    /// A `reconfigure` must keep what the display was set up for: the picture's size and its colour space.
    bool canReplace(const StreamConfig& current) const;
};

} // namespace lumivar
