#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarSenderKit/capture/display/Capture.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivar::sender {

class SessionContext;
class SessionLink;
class StreamedDisplay;

/// Keeps a session's screen capture running: it pauses while the displays sleep, comes back when they wake, and tells
/// from a capture that stops whether the session is over. Main queue.
class StreamCapture {
public:
    struct Events {
        /// On the capture's own queue.
        std::function<void(CapturedFrame)> onFrame;
        std::function<void()> onStarted;
        std::function<void()> onResumed;
    };

    StreamCapture(SessionContext& context, SessionLink& link, const StreamedDisplay& display)
        : context_(context), link_(link), display_(display) {}

    void start(const CaptureTarget& target, Events events);
    void stop();

    void displaysSlept(bool force);
    void displaysWoke();
    /// The stream has moved to another link.
    void linkChanged();

    bool displaysAreAsleep() const { return asleep_; }
    bool endedForLid() const { return endedForLid_; }
    double framesPerSecond() const;

private:
    void open(Capture::Completion completion);
    void started(const std::optional<std::string>& error);
    void stopped(const std::string& message);
    void resume(int attempt);
    void tell(DisplaySleep state);
    void showAsleep();
    void showStreaming();
    bool sleepsTogether() const;

    SessionContext& context_;
    SessionLink& link_;
    const StreamedDisplay& display_;
    CaptureTarget target_;
    Events events_;
    std::unique_ptr<Capture> capture_;
    /// Renewed with each capture, so that what an earlier one still has to say is not heard.
    Lifetime current_;
    bool asleep_ = false;
    /// What the receiver was last told about this computer's displays.
    std::optional<DisplaySleep> told_;
    bool endedForLid_ = false;
};

} // namespace lumivar::sender
