#include "LumivarReceiverKit/window/input/InputCapture.h"

#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {

namespace {

using Kind = InputEvent::Kind;

/// The sender's reports trail the hand, and would pull a moving pointer back.
constexpr Duration localLead = 500ms;
constexpr double clickRadius = 4;
/// The pointer is handed over this far inside the heads-up display, so that it does not slip straight out again.
constexpr double hudInset = 6;

PointF clamped(PointF fraction) {
    return {std::clamp(fraction.x, 0.0, 1.0), std::clamp(fraction.y, 0.0, 1.0)};
}

PointF fractionOf(RectF picture, PointF location) {
    return clamped({(location.x - picture.x) / picture.width, (location.y - picture.y) / picture.height});
}

PointF locationIn(RectF picture, PointF fraction) {
    return {picture.x + picture.width * fraction.x, picture.y + picture.height * fraction.y};
}

bool isWellInside(RectF frame, PointF location) {
    return RectF::between(frame.x + hudInset, frame.y + hudInset, frame.right() - hudInset, frame.bottom() - hudInset)
        .contains(location);
}

} // namespace

InputCapture::InputCapture(Queue& main, StreamSurface& surface, const StreamWindowCallbacks& callbacks,
                           std::function<Scene()> scene, Duration doubleClickInterval)
    : main_(main), surface_(surface), callbacks_(callbacks), scene_(std::move(scene)),
      doubleClickInterval_(doubleClickInterval) {}

InputCapture::~InputCapture() {
    letGo();
}

void InputCapture::setForwards(bool forwards) {
    forwards_ = forwards;
    update();
}

void InputCapture::setSuspended(bool suspended) {
    suspended_ = suspended;
    update();
}

void InputCapture::update() {
    if (!forwards_ || !surface_.isOnActiveSpace()) followsSender_ = false;
    if (!isStreamEvent(true)) releaseHeldInput();
    if (!shouldHoldPointer()) {
        heldByHUD_ = false;
        releasePointer();
        surface_.restoreSystemKeys();
        return;
    }
    const Scene scene = scene_();
    if (!scene.hud) heldByHUD_ = false;
    // A pointer that rests on the heads-up display when the stream takes the keyboard back, after a menu say, stays
    // with it, as if it had moved there.
    if (!captured_ && scene.hud && isWellInside(*scene.hud, surface_.pointerLocation())) heldByHUD_ = true;
    if (!heldByHUD_) capturePointer();
    // Asked again and again, because the window manager keeps the keyboard while one of its shortcuts is still down.
    if (captured_) surface_.holdSystemKeys();
}

void InputCapture::letGo() {
    releaseHeldInput();
    releasePointer();
    surface_.restoreSystemKeys();
}

void InputCapture::senderCursorMoved(CursorPosition position) {
    if (!captured_) return;
    if (position.visible && (pointerOff_ || main_.now() - lastLocalMove_ > localLead))
        pointer_ = clamped({position.x, position.y});
    pointerOff_ = !position.visible;
}

bool InputCapture::handle(const LocalEvent& event) {
    if (!isStreamEvent(!event.isKey())) return false;
    if (event.isKey()) {
        send(event.input);
        return true;
    }
    const Scene scene = scene_();
    if (scene.picture.empty()) return false;
    if (!captured_) return handleFree(event, scene);
    handleHeld(event, scene);
    return true;
}

bool InputCapture::isStreamEvent(bool ofPointer) const {
    return forwards_ && !suspended_ && callbacks_.onInput && surface_.isOnActiveSpace() &&
           (surface_.isKey() || (followsSender_ && ofPointer));
}

bool InputCapture::shouldHoldPointer() const {
    using enum StreamSurface::Kind;
    return isStreamEvent(false) && (surface_.kind() == cover || (surface_.kind() == space && surface_.isFullScreen()));
}

void InputCapture::capturePointer(std::optional<PointF> position) {
    if (captured_) return;
    const Scene scene = scene_();
    if (position)
        pointer_ = *position;
    else if (scene.senderCursor.visible)
        pointer_ = clamped({scene.senderCursor.x, scene.senderCursor.y});
    else if (!scene.picture.empty())
        pointer_ = fractionOf(scene.picture, surface_.pointerLocation());
    pointerOff_ = false;

    if (!surface_.holdPointer()) return;
    captured_ = true;
    followsSender_ = false;
    lastClick_.reset();
    surface_.holdSystemKeys();
}

void InputCapture::releasePointer() {
    if (std::exchange(captured_, false)) surface_.releasePointer();
}

bool InputCapture::handleFree(const LocalEvent& event, const Scene& scene) {
    const bool isMove = event.input.kind == Kind::move;
    // A drag that began on the picture stays the sender's, or its button would never come up there.
    const bool overHUD = scene.hud && (scene.hudGrabbed || scene.hud->contains(event.location));
    if (overHUD && !held_.holdsButton()) return false;

    if (followsSender_) {
        if (!isMove)
            sessionLog(fmt::format("{} before the stream was key; sent to the sender", rawValue(event.input.kind)));
        if (!surface_.isKey()) surface_.activate();
        capturePointer();
        if (captured_) {
            handleHeld(event, scene);
            return true;
        }
    }
    if (heldByHUD_ && !(isMove && event.input.buttons == 0)) return false;

    heldByHUD_ = false;
    const PointF position = fractionOf(scene.picture, event.location);
    if (shouldHoldPointer()) capturePointer(position);
    sendPointer(event.input, position, scene, event.timestamp);
    return true;
}

void InputCapture::handleHeld(const LocalEvent& event, const Scene& scene) {
    InputEvent input = event.input;
    input.relative = true;
    const bool isMove = input.kind == Kind::move;
    if (isMove) {
        input.dx = event.motion.x / scene.picture.width;
        input.dy = event.motion.y / scene.picture.height;
        pointer_ = clamped({pointer_.x + input.dx, pointer_.y + input.dy});
        lastLocalMove_ = main_.now();
    }
    sendPointer(input, pointer_, scene, event.timestamp);

    const PointF location = locationIn(scene.picture, pointer_);
    const bool hovers = isMove && input.buttons == 0 && !pointerOff_ && scene.senderCursor.visible;
    if (hovers && scene.hud && isWellInside(*scene.hud, location)) {
        heldByHUD_ = true;
        // Before the release: a desktop that locks the pointer puts it back only where the lock said.
        surface_.warpPointer(location);
        releasePointer();
    }
}

void InputCapture::sendPointer(InputEvent event, PointF position, const Scene& scene, Duration timestamp) {
    event.x = position.x;
    event.y = position.y;
    event.clicks = clickCount(event, locationIn(scene.picture, position), timestamp);
    send(event);
}

/// X counts no clicks, and those that the toolkit counts lie wherever the held pointer happens to be parked.
std::int64_t InputCapture::clickCount(const InputEvent& event, PointF spot, Duration timestamp) {
    const bool sameButton = lastClick_ && lastClick_->button == event.button;
    if (event.kind == Kind::up) return sameButton ? lastClick_->count : 1;
    if (event.kind != Kind::down) return 0;
    const bool continues = sameButton && timestamp - lastClick_->time <= doubleClickInterval_ &&
                           std::hypot(spot.x - lastClick_->spot.x, spot.y - lastClick_->spot.y) <= clickRadius;
    lastClick_ = Click{event.button, spot, timestamp, continues ? lastClick_->count + 1 : 1};
    return lastClick_->count;
}

void InputCapture::send(const InputEvent& event) {
    held_.noteSent(event);
    callbacks_.onInput(event);
}

void InputCapture::releaseHeldInput() {
    for (const InputEvent& release : held_.releaseAll())
        if (callbacks_.onInput) callbacks_.onInput(release);
}

} // namespace lumivar::receiver
