#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/capture/TestPattern.h"

#include <memory>

namespace lumivar::sender {

class FrameStreamer;

/// Stands in for the screen capture in a quality test: draws the pattern on `queue` at the stage's frame rate and
/// submits it, until the timer is dropped.
Timer feedPattern(const QueueRef& queue, std::shared_ptr<TestPattern> pattern, Size size, TestPattern::Stage stage,
                  std::weak_ptr<FrameStreamer> streamer);

} // namespace lumivar::sender
