#pragma once

#include "LumivarCore/wire/StreamConfig.h"

#include <functional>

namespace lumivar::sender {

class SessionContext;

/// Finds, in the background, the largest video box that the encoder keeps up with for a configuration that has a video
/// layer. `done` runs on the main queue, unless the session has ended.
void checkVideoEncoder(SessionContext& context, const StreamConfig& config, std::function<void(PixelSize)> done);

} // namespace lumivar::sender
