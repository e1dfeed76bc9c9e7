#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarCore/transport/RateCounter.h"
#include "LumivarSenderKit/capture/display/CaptureTarget.h"
#include "LumivarSenderKit/capture/display/CapturedFrame.h"
#include "Platform/screen/ScreenSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::sender {

/// Hands on the frames of one display. It is started once; its owner calls it from any queue, and every callback runs
/// on the capture's own. None runs after it is destroyed, and none may destroy it.
class Capture {
public:
    /// Gets the description of what went wrong, if anything did.
    using Completion = std::function<void(std::optional<std::string> error)>;

    /// Without a queue it makes "lumivar.capture".
    Capture(CaptureTarget target, platform::ScreenSource& screen, QueueRef queue = nullptr);
    ~Capture();

    /// Set both before `start`. `onFrame` must return quickly.
    std::function<void(CapturedFrame)> onFrame;
    std::function<void(const std::string& message)> onStop;
    /// The desktop's own control ended the capture at its user's word; without it, that comes to `onStop`.
    std::function<void()> onEndedByUser;

    /// Ticks for every frame.
    RateCounter captured{1s};

    /// Waits up to three seconds for a display that was only just added.
    void start(Completion completion);
    /// Ends a capture that has started. Safe at any time.
    void stop();

private:
    void open(int look, Completion completion);

    const CaptureTarget target_;
    platform::ScreenSource& screen_;
    const QueueRef queue_;
    Lifetime lifetime_;
    Timer nextLook_;
    std::unique_ptr<platform::ScreenStream> stream_;
};

} // namespace lumivar::sender
