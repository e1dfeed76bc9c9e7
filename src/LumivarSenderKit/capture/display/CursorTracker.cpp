#include "LumivarSenderKit/capture/display/CursorTracker.h"

#include "LumivarSenderKit/capture/display/CaptureTarget.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumivar::sender {
namespace {

CursorPosition positionIn(Rect area, Point location) {
    if (area.empty()) return {};
    const auto fraction = [](double offset, int length) { return static_cast<float>(offset / length); };
    return {fraction(location.x - area.x, area.width), fraction(location.y - area.y, area.height),
            area.contains(location)};
}

CursorImage inPoints(const platform::CursorPicture& picture, double scale) {
    const auto points = [&](int pixels) { return static_cast<int>(std::lround(pixels / scale)); };
    return {points(picture.size.width), points(picture.size.height), points(picture.hotSpot.x),
            points(picture.hotSpot.y), picture.png};
}

} // namespace

CursorTracker::CursorTracker(platform::DisplayID displayID, std::optional<Rect> crop,
                             const platform::Displays& displays, platform::CursorSource& cursor, QueueRef queue)
    : displayID_(displayID), crop_(crop), displays_(displays), cursor_(cursor), queue_(std::move(queue)) {}

void CursorTracker::stop() {
    timer_.cancel();
    stopAwaiting();
}

void CursorTracker::schedule(Duration interval) {
    interval_ = interval;
    timer_ = queue_->every(interval, [this] { poll(); });
}

void CursorTracker::forgetImage() {
    lastImage_.reset();
    lastSeed_.reset();
}

void CursorTracker::poll() {
    const auto location = cursor_.location();
    if (!location) return;
    const CursorPosition position = positionIn(streamedArea(displays_, displayID_, crop_), *location);
    const bool changed = !lastPosition_ || ((position.visible || lastPosition_->visible) && position != lastPosition_);

    rate_.note(changed);
    quietPolls_ = changed ? 0 : std::min(quietPolls_ + 1, CursorPollRate::pollsUntilResting);
    Duration next = rate_.interval();
    if (changed) {
        stopAwaiting();
    } else if (quietPolls_ == CursorPollRate::pollsUntilResting) {
        if (awaiting_) next = CursorPollRate::told;
        // One more poll at the present pace finds a move made before the desktop began to listen for one.
        else if ((awaiting_ = cursor_.awaitChange([this] { changeTold(); })))
            next = interval_;
    }
    if (next != interval_) schedule(next);

    if (changed) {
        lastPosition_ = position;
        if (onPosition) onPosition(position);
    }
    if (position.visible) checkImage();
}

void CursorTracker::changeTold() {
    // A move outside the streamed area changes nothing, and while the pointer works there the desktop would tell of
    // every step: so the tracker polls at the resting pace for as long as it took to come to rest before it listens
    // again.
    awaiting_ = false;
    quietPolls_ = 0;
    schedule(rate_.interval());
    poll();
}

void CursorTracker::stopAwaiting() {
    if (std::exchange(awaiting_, false)) cursor_.stopAwaiting();
}

void CursorTracker::checkImage() {
    const std::uint64_t seed = cursor_.seed();
    if (seed == lastSeed_) return;
    const auto picture = cursor_.picture();
    const auto display = displays_.find(displayID_);
    if (!picture || !display) return;
    lastSeed_ = seed;

    if (picture == lastImage_) return;
    lastImage_ = picture;
    if (onImage) onImage(inPoints(*picture, display->mode.scale));
}

} // namespace lumivar::sender
