#pragma once

#include "LumivarSenderKit/capture/FrameStreamer.h"

#include <functional>
#include <memory>
#include <string>

namespace lumivar::sender {

class SessionContext;

struct MadeStreamer {
    /// Null when it could not be made.
    std::shared_ptr<FrameStreamer> streamer;
    std::string error;
};

/// Makes a frame streamer in the background: its pipelines can take seconds, and a main queue that stands still for
/// that long looks dead to the receiver. `done` runs on the main queue, unless the session has ended.
void makeStreamer(SessionContext& context, const StreamConfig& config, ConnectionRef connection,
                  std::function<void(MadeStreamer)> done);

} // namespace lumivar::sender
