#include "LumivarSenderKit/session/quality/PatternFeed.h"

#include "Base/Saturate.h"
#include "LumivarSenderKit/capture/FrameStreamer.h"

#include <algorithm>

namespace lumivar::sender {

Timer feedPattern(const QueueRef& queue, std::shared_ptr<TestPattern> pattern, Size size, TestPattern::Stage stage,
                  std::weak_ptr<FrameStreamer> streamer) {
    const Duration interval = fromSeconds(1 / stage.frameRate);
    return queue->every(interval, [=, &clock = *queue, began = queue->now(), frame = std::int64_t{-1}]() mutable {
        // The number follows the clock, so that late ticks show as jumps and not as slow motion.
        frame = std::max(frame + 1, saturate<std::int64_t>(stage.frameRate * toSeconds(clock.now() - began) + 0.25));
        auto pixels = pattern->render(size, frame, stage);
        const auto target = streamer.lock();
        if (pixels && target) target->submit({std::move(*pixels), pattern->changedRects(size, stage)});
    });
}

} // namespace lumivar::sender
