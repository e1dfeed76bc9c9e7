#pragma once

#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/capture/display/CaptureTarget.h"
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"
#include "LumivarSenderKit/common/DisplaySize.h"
#include "LumivarSenderKit/session/stream/DisplayArrangement.h"
#include "LumivarSenderKit/session/stream/StreamPlan.h"
#include "Platform/power/Power.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivar::sender {

/// The display that a session streams: one that it adds for the receiver, or this computer's main display. Main queue.
class StreamedDisplay {
public:
    using Keep = std::function<void(std::shared_ptr<VirtualDisplay>)>;

    explicit StreamedDisplay(SessionContext& context) : context_(context), arrangement_(context) {}

    void offer(std::shared_ptr<VirtualDisplay> adoptable) { adoptable_ = std::move(adoptable); }
    /// Calls `onReady` once there is a display of the right size to capture, or stops the session.
    void start(const StreamPlan& plan, std::function<void(CaptureTarget)> onReady);
    /// Leaves the desktop as it was. With the lid closed, an added display goes to `keep` instead of away.
    void release(const Keep& keep);

    const std::optional<MirrorSource>& mirrorSource() const { return mirrorSource_; }
    /// A hidden display stands by to carry the desktop when the lid closes.
    bool hasLidKeeper() const { return mirrorSource_ && added_; }
    /// The lid closed while the stream extends the desktop: the added display takes the desktop over, as a computer
    /// whose own panel goes dark gives it to the display that is left.
    void lidClosed();

    /// Calls `shown` once the display has that size, which may be before this returns; nothing where it does not.
    void setSize(DisplaySize size, std::function<void()> shown);
    std::optional<DisplaySize> shownSize() const;

private:
    void addOwnDisplay();
    void addLidKeeper();
    void setMode(PixelSize points, Instant deadline);
    /// Places the display of the right size as the role asks, and hands it to the capture.
    void arrange();
    CaptureTarget captureTarget() const;
    const Welcome& peer() const;

    SessionContext& context_;
    StreamConfig config_;
    std::function<void(CaptureTarget)> onReady_;
    std::optional<MirrorSource> mirrorSource_;
    std::shared_ptr<VirtualDisplay> adoptable_;
    /// The streamed display or, beside a mirror source, the lid keeper.
    std::shared_ptr<VirtualDisplay> added_;
    /// Its mode was set from the user's `DisplaySize`, so a change of mode can be read as a change of that choice.
    bool sizedByChoice_ = false;
    platform::PowerHold lidSwitch_;
    DisplayArrangement arrangement_;
};

} // namespace lumivar::sender
