#pragma once

#include "Base/Queue.h"
#include "LumivarReceiverKit/window/StreamWindowCallbacks.h"
#include "LumivarReceiverKit/window/input/InputCapture.h"

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace lumivar::receiver {

class KeyWindow;
class StreamOverlays;

/// Decides whom each event of a shown window is for. The receiver keeps two shortcuts, the heads-up display and the
/// context menu; the rest is offered to the sender. Main queue.
class LocalControls {
public:
    LocalControls(Queue& main, KeyWindow& window, StreamOverlays& overlays, const StreamWindowCallbacks& callbacks,
                  std::function<void()> toggleHUD);
    ~LocalControls();

    InputCapture& capture() { return capture_; }

    void handle(const LocalEvent& event);
    /// After anything that bears on who has the pointer.
    void update();

private:
    enum class Shape { arrow, ring, blank, openHand, closedHand };

    bool handleShortcut(const LocalEvent& event);
    void handlePointer(const LocalEvent& event);
    void showContextMenu(PointF location);
    bool isOverHUD() const;
    Shape wantedShape() const;
    void updateShape();

    Queue& main_;
    KeyWindow& window_;
    StreamOverlays& overlays_;
    const StreamWindowCallbacks& callbacks_;
    std::function<void()> toggleHUD_;
    InputCapture capture_;
    std::unique_ptr<QMenu> menu_;
    std::optional<PointF> pointer_;
    std::optional<Shape> shape_;
    /// The receiver's own pointer shows only while this is pending.
    Timer idleTimer_;
    Timer menuClosed_;
};

} // namespace lumivar::receiver
