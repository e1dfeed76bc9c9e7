/*
 * Keeps the display's corner, fold, opacity and drag, and works out its frame from them whenever
 * it is asked for. A press on the display sets a grab; the release either folds it or drops it,
 * which picks a corner and starts a glide there. The image is painted only when `overlay` needs
 * it, and is kept until `refresh` discards it.
 */
#include "LumivarReceiverKit/window/hud/HUDHostView.h"

#include "LumivarCore/services/Product.h"
#include "LumivarReceiverKit/window/hud/HUDView.h"
#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {

namespace {

constexpr double margin = 16;
/// Clear of the menu bar in the sender's picture.
constexpr double topMargin = 52;
constexpr double titleHeight = 40;
constexpr double shortestDrag = 3;
constexpr Duration fadeInTime = 250ms;
constexpr Duration fadeOutTime = 120ms;
constexpr Duration glideTime = 180ms;

} // namespace

HUDHostView::HUDHostView(Queue& main, const StreamWindowCallbacks& callbacks, std::function<void()> onChange)
    : main_(main), callbacks_(callbacks), onChange_(std::move(onChange)), content_{.title = Product::name()} {}

RectF HUDHostView::placement(HUDCorner corner, SizeF size, SizeF container) {
    const bool left = corner == HUDCorner::topLeft || corner == HUDCorner::bottomLeft;
    const bool top = corner == HUDCorner::topLeft || corner == HUDCorner::topRight;
    // A display too tall for the top margin moves up until its lower edge keeps the bottom one: in
    // a container 600 high, one 560 high rests at 24 instead of 52.
    const double lowest = container.height - margin - size.height;
    return {left ? margin : container.width - margin - size.width, top ? std::min(topMargin, lowest) : lowest,
            size.width, size.height};
}

void HUDHostView::place(HUDCorner corner, bool collapsed) {
    corner_ = corner;
    collapsed_ = collapsed;
    refresh();
}

void HUDHostView::setLayout(const ViewLayout& layout) {
    layout_ = layout;
    refresh();
}

void HUDHostView::refresh() {
    // While hidden it asks for nothing, and an absent answer keeps the last content.
    if (shown_ && callbacks_.hudContent) content_ = callbacks_.hudContent().value_or(content_);
    // Content, fold and scale all go into the image, so a change of any one makes it stale.
    image_.reset();
    onChange_();
}

void HUDHostView::setShown(bool shown) {
    shown_ = shown;
    grab_.reset();
    refresh();
}

void HUDHostView::fadeIn() {
    opacity_.moveTo(1, fadeInTime, main_.now());
    onChange_();
}

void HUDHostView::fadeOut() {
    grab_.reset();
    opacity_.moveTo(0, fadeOutTime, main_.now());
    onChange_();
}

std::optional<RectF> HUDHostView::frame() const {
    return shown_ ? std::optional(frameAt(main_.now())) : std::nullopt;
}

void HUDHostView::mouseDown(PointF location) {
    if (const auto now = frame(); now && now->contains(location)) grab_ = Grab{location, now->origin()};
}

void HUDHostView::mouseDragged(PointF location) {
    if (!grab_) return;
    const PointF moved{location.x - grab_->at.x, location.y - grab_->at.y};
    // Only the start of a drag is measured. Once `dragged` is set, coming back near the start
    // still moves the display and does not become a click.
    if (!grab_->dragged && std::hypot(moved.x, moved.y) < shortestDrag) return;
    grab_->dragged = {grab_->startOrigin.x + moved.x, grab_->startOrigin.y + moved.y};
    onChange_();
}

void HUDHostView::mouseUp(PointF location) {
    if (!grab_) return;
    // Read before the grab is reset, because `frameAt` follows the drag only while there is one.
    const RectF released = frameAt(main_.now());
    const bool dragged = isDragging();
    grab_.reset();
    if (dragged) {
        drop(released);
    } else if (location.y - released.y <= titleHeight) {
        place(corner_, !collapsed_);
        reportChange();
    }
}

std::optional<Overlay> HUDHostView::overlay(Instant now) {
    if (!shown_ || opacity_.at(now) <= 0) return std::nullopt;
    if (!image_) image_ = HUDView::paint(content_, collapsed_, layout_.scale);
    return OverlayPainting::place(image_, frameAt(now).origin(), layout_, opacity_.at(now));
}

RectF HUDHostView::frameAt(Instant now) const {
    const RectF resting = placement(corner_, HUDView::size(content_, collapsed_), layout_.points());
    if (isDragging()) return {grab_->dragged->x, grab_->dragged->y, resting.width, resting.height};
    // Slows toward the corner: a glide of 0.5 covers 1 - 0.5² = 0.75 of the way. At rest the glide
    // is 1, so `droppedAt_` has no weight.
    const double eased = 1 - std::pow(1 - glide_.at(now), 2);
    return {std::lerp(droppedAt_.x, resting.x, eased), std::lerp(droppedAt_.y, resting.y, eased), resting.width,
            resting.height};
}

void HUDHostView::drop(RectF frame) {
    // The centre decides the corner; exactly in the middle it goes to the top and to the right.
    const bool bottom = frame.y + frame.height / 2 > layout_.points().height / 2;
    const bool right = frame.x + frame.width / 2 >= layout_.points().width / 2;
    corner_ = bottom ? (right ? HUDCorner::bottomRight : HUDCorner::bottomLeft)
                     : (right ? HUDCorner::topRight : HUDCorner::topLeft);
    droppedAt_ = frame.origin();
    // At 0 the dropped place has full weight, so the glide begins where the display was let go.
    glide_.set(0);
    glide_.moveTo(1, glideTime, main_.now());
    onChange_();
    reportChange();
}

void HUDHostView::reportChange() const {
    if (callbacks_.onHUDChange) callbacks_.onHUDChange(corner_, collapsed_);
}

} // namespace lumivar::receiver
