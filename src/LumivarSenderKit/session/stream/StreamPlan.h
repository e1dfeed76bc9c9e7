#pragma once

#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarSenderKit/capture/display/MirrorSource.h"

#include <optional>

namespace lumivar::sender {

/// What the measurements of link and encoders come to.
struct StreamPlan {
    StreamConfig config;
    /// The real display to stream; without one the stream gets a display of its own.
    std::optional<MirrorSource> mirrorSource;
    /// The largest video box that the encoder keeps up with, when that has been checked.
    std::optional<PixelSize> videoCap;
    /// For a quality test: what a display session with the same options would get.
    std::optional<StreamConfig> typicalUse;
};

} // namespace lumivar::sender
