#pragma once

#include "Platform/video/VideoCompressor.h"

namespace lumivar::platform {

/// Takes one picture as encoders write it, a start code before each NAL unit, and gives the units behind their lengths
/// with the parameter sets apart. `keyframe` is left false.
VideoCompressor::Coded repackAnnexB(ByteSpan stream, bool hevc);

} // namespace lumivar::platform
