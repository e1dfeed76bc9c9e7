#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/CursorWire.h"
#include "LumivarReceiverKit/window/StreamSurface.h"
#include "LumivarReceiverKit/window/StreamWindowCallbacks.h"
#include "LumivarReceiverKit/window/input/HeldInput.h"
#include "LumivarReceiverKit/window/input/LocalEvent.h"

namespace lumivar::receiver {

/// Makes the receiver's keyboard and mouse the sender's, for as long as a stream is shown.
///
/// A mouse that is plugged into the sender could leave this display for the sender's others. So that this one can too,
/// the pointer is held and its motion is sent, not its position; only the heads-up display gets it back. Main queue.
class InputCapture {
public:
    /// What lies in the window, in points.
    struct Scene {
        RectF picture;
        std::optional<RectF> hud{};
        bool hudGrabbed = false;
        CursorPosition senderCursor{};
    };

    InputCapture(Queue& main, StreamSurface& surface, const StreamWindowCallbacks& callbacks,
                 std::function<Scene()> scene, Duration doubleClickInterval);
    ~InputCapture();

    bool forwards() const { return forwards_; }
    void setForwards(bool forwards);
    /// While one of the receiver's menus is open.
    void setSuspended(bool suspended);
    bool isCaptured() const { return captured_; }

    /// Takes or gives back the pointer and the desktop's shortcuts, as things now stand.
    void update();
    /// Gives back both, and lets go of all that is held on the sender.
    void letGo();
    /// The user is back on the stream's desktop: the pointer is the sender's even before the window has the keyboard.
    void followSender(bool follow) { followsSender_ = follow && !captured_; }
    void senderCursorMoved(CursorPosition position);

    /// False when the event is the receiver's own.
    bool handle(const LocalEvent& event);

private:
    struct Click {
        std::int64_t button;
        PointF spot;
        Duration time;
        std::int64_t count;
    };

    bool isStreamEvent(bool ofPointer) const;
    bool shouldHoldPointer() const;
    void capturePointer(std::optional<PointF> position = std::nullopt);
    void releasePointer();

    bool handleFree(const LocalEvent& event, const Scene& scene);
    void handleHeld(const LocalEvent& event, const Scene& scene);
    void sendPointer(InputEvent event, PointF position, const Scene& scene, Duration timestamp);
    std::int64_t clickCount(const InputEvent& event, PointF spot, Duration timestamp);
    void send(const InputEvent& event);
    void releaseHeldInput();

    Queue& main_;
    StreamSurface& surface_;
    const StreamWindowCallbacks& callbacks_;
    std::function<Scene()> scene_;
    const Duration doubleClickInterval_;

    bool forwards_ = false;
    bool suspended_ = false;
    bool captured_ = false;
    /// The held pointer, as a fraction of the picture.
    PointF pointer_{0.5, 0.5};
    /// The sender's cursor has left this display.
    bool pointerOff_ = false;
    bool heldByHUD_ = false;
    bool followsSender_ = false;
    Instant lastLocalMove_;
    std::optional<Click> lastClick_;
    HeldInput held_;
};

} // namespace lumivar::receiver
