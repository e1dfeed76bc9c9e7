#pragma once

#include "LumivarSenderKit/capture/display/CursorTracker.h"
#include "LumivarSenderKit/session/input/InputInjector.h"
#include "LumivarSenderKit/session/stream/StreamCapture.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivar::sender {

class FrameStreamer;

/// The stream itself: captured frames into the frame streamer, the cursor beside them, and the receiver's input back
/// into the streamed part of the desktop. Main queue.
class RunningStream {
public:
    RunningStream(SessionContext& context, SessionLink& link, const StreamedDisplay& display,
                  std::function<void()> onStreaming);

    /// Announces the stream to the receiver and starts it, or stops the session.
    void start(StreamConfig config, const CaptureTarget& target);
    void stop();

    StreamCapture& capture() { return capture_; }
    /// Null until the stream runs.
    FrameStreamer* streamer() const { return streamer_.get(); }

    bool takesInput() const { return streamer_ != nullptr; }
    void inject(const InputEvent& event);
    /// For when the releases of what is held down may never arrive.
    void releaseInput() { injector_.releaseAll(); }
    void requestKeyframe();
    void resendCursor();
    /// The stream has moved to another link, and what was under way on the old one may not have arrived.
    void linkChanged();

private:
    void run(std::shared_ptr<FrameStreamer> streamer);
    void trackCursor();
    void logPath(const StreamConfig& config) const;
    Rect area() const;

    SessionContext& context_;
    SessionLink& link_;
    const std::function<void()> onStreaming_;
    CaptureTarget target_;
    std::shared_ptr<FrameStreamer> streamer_;
    std::optional<CursorTracker> cursor_;
    StreamCapture capture_;
    InputInjector injector_;
    platform::PowerHold activity_;
};

} // namespace lumivar::sender
