#pragma once

#include "Base/Queue.h"
#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/window/StreamWindowCallbacks.h"
#include "LumivarReceiverKit/window/overlays/Animation.h"
#include "LumivarReceiverKit/window/overlays/ViewLayout.h"

namespace lumivar::receiver {

/// The heads-up display as a thing in the window: it rests in a corner, folds at a click on its title, and can be
/// dragged to another corner. All places are in points. Main queue.
class HUDHostView {
public:
    /// `onChange` is called whenever `overlay` may answer something new.
    HUDHostView(Queue& main, const StreamWindowCallbacks& callbacks, std::function<void()> onChange);

    static RectF placement(HUDCorner corner, SizeF size, SizeF container);

    void place(HUDCorner corner, bool collapsed);
    void setLayout(const ViewLayout& layout);
    /// Asks for the current content.
    void refresh();

    bool isShown() const { return shown_; }
    void setShown(bool shown);
    /// It is transparent until the picture has come in, and again once that goes.
    void fadeIn();
    void fadeOut();

    /// Absent while it is hidden.
    std::optional<RectF> frame() const;
    /// The primary button went down on it and has not come up.
    bool isGrabbed() const { return grab_.has_value(); }
    bool isDragging() const { return grab_ && grab_->dragged; }

    // Each does nothing where it does not concern the display.
    void mouseDown(PointF location);
    void mouseDragged(PointF location);
    void mouseUp(PointF location);

    std::optional<Overlay> overlay(Instant now);
    bool isAnimating(Instant now) const { return opacity_.isRunning(now) || glide_.isRunning(now); }

private:
    struct Grab {
        PointF at;
        PointF startOrigin;
        /// Where it has been dragged to.
        std::optional<PointF> dragged{};
    };

    RectF frameAt(Instant now) const;
    void drop(RectF frame);
    void reportChange() const;

    Queue& main_;
    const StreamWindowCallbacks& callbacks_;
    std::function<void()> onChange_;
    ViewLayout layout_;
    HUDContent content_;
    HUDCorner corner_ = HUDCorner::topRight;
    bool collapsed_ = false;
    bool shown_ = false;
    std::shared_ptr<const OverlayImage> image_;
    Animation opacity_;
    std::optional<Grab> grab_;
    PointF droppedAt_;
    /// From 0 where it was dropped to 1 in its corner.
    Animation glide_{1};
};

} // namespace lumivar::receiver
