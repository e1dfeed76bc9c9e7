#include "LumivarSenderKit/session/input/InputInjector.h"

#include "Base/Log.h"
#include "Base/Saturate.h"
#include "LumivarCore/services/Product.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumivar::sender {
namespace {

using Kind = InputEvent::Kind;

/// The system scrolls only by notches of a wheel, and programs move about this far for one.
constexpr double pointsPerNotch = 40;
/// Every notch is two events, so one message must not ask for millions.
constexpr double mostNotches = 30;
/// A smooth scroll of more than a few screens in one message is a fault of the peer's.
constexpr double mostPoints = mostNotches * pointsPerNotch;

bool isFinite(const InputEvent& event) {
    return std::isfinite(event.x) && std::isfinite(event.y) && std::isfinite(event.dx) && std::isfinite(event.dy);
}

Point nearestPixel(PointF point) {
    return {saturate<int>(std::round(point.x)), saturate<int>(std::round(point.y))};
}

/// A fraction of 1 is the last column or row, not the one beyond.
PointF absoluteLocation(const InputEvent& event, Rect area) {
    return {area.x + std::clamp(event.x, 0.0, 1.0) * std::max(area.width - 1, 0),
            area.y + std::clamp(event.y, 0.0, 1.0) * std::max(area.height - 1, 0)};
}

/// Adds to what is left over, and takes the whole notches out again.
int takeNotches(double& rest, double amount) {
    double whole = 0;
    rest = std::modf(std::clamp(rest + amount, -mostNotches, mostNotches), &whole);
    return static_cast<int>(whole);
}

} // namespace

InputInjector::InputInjector(platform::InputSink& sink, const platform::Displays& displays, platform::Power& power,
                             QueueRef queue)
    : sink_(sink), displays_(displays), keys_(sink), lockScreenLog_(sink, displays, power, std::move(queue)) {}

void InputInjector::inject(const InputEvent& event, Rect area) {
    warnIfUnavailable();
    if (!isFinite(event)) return;
    if (event.relative != true) movedTo_.reset();

    const bool isKey = event.kind == Kind::keyDown || event.kind == Kind::keyUp || event.kind == Kind::flags;
    if (isKey ? injectKey(event) : injectPointer(event, area)) lockScreenLog_.posted(event.kind);
}

void InputInjector::releaseAll() {
    for (std::size_t button = 0; button < buttonCount; ++button)
        setButton(button, false);
    keys_.releaseAll();
}

void InputInjector::warnIfUnavailable() {
    if (warned_ || sink_.isAvailable()) return;
    warned_ = true;
    logLine(fmt::format("[sender] input from the receiver dropped: {} lacks Accessibility access", Product::name()));
}

bool InputInjector::injectKey(const InputEvent& event) {
    const bool isModifier = platform::InputCodes::modifierFlag(event.keyCode) != 0;
    if (event.kind == Kind::flags && !isModifier) return false;

    sink_.setCapsLock(event.flags & platform::Modifier::capsLock);
    if (isModifier) {
        keys_.modifierChanged(event.keyCode, event.flags);
        return true;
    }
    keys_.follow(event.flags);
    if (event.kind == Kind::keyDown)
        keys_.press(event.keyCode);
    else
        keys_.release(event.keyCode);
    return true;
}

bool InputInjector::injectPointer(const InputEvent& event, Rect area) {
    const Point location = nearestPixel(locate(event, area));
    if (event.kind == Kind::scroll) return scroll(event, location);

    if (event.kind == Kind::move) {
        keys_.follow(event.flags);
        // A move says which buttons are held, so a release that got lost does not turn into an endless drag.
        for (std::size_t button = 0; button < buttonCount; ++button)
            if (!(event.buttons >> button & 1)) setButton(button, false);
        sink_.movePointer(location);
        return true;
    }

    if (event.button < 0 || event.button >= std::int64_t{buttonCount}) return false;
    aim(location, event.flags);
    setButton(event.button, event.kind == Kind::down);
    return true;
}

void InputInjector::aim(Point location, platform::ModifierFlags flags) {
    keys_.follow(flags);
    // Even a move to the same spot would turn a click into a drag.
    if (sink_.pointerLocation() != location) sink_.movePointer(location);
}

bool InputInjector::scroll(const InputEvent& event, Point location) {
    if (event.precise && sink_.scrollsSmoothly()) {
        if (event.dx == 0 && event.dy == 0) return false;
        aim(location, event.flags);
        sink_.scrollSmoothly(
            {std::clamp(event.dx, -mostPoints, mostPoints), std::clamp(event.dy, -mostPoints, mostPoints)});
        return true;
    }
    const double unit = event.precise ? pointsPerNotch : 1;
    const int horizontal = takeNotches(scrollRest_.x, event.dx / unit);
    const int vertical = takeNotches(scrollRest_.y, event.dy / unit);
    if (horizontal == 0 && vertical == 0) return false;
    aim(location, event.flags);
    sink_.scroll(horizontal, vertical);
    return true;
}

PointF InputInjector::locate(const InputEvent& event, Rect area) {
    if (event.relative != true) return absoluteLocation(event, area);

    const auto pointer = sink_.pointerLocation();
    PointF start = pointer ? PointF{1.0 * pointer->x, 1.0 * pointer->y} : absoluteLocation(event, area);
    // Further apart, this computer's own mouse has moved in between.
    if (movedTo_ && std::abs(movedTo_->x - start.x) <= 1 && std::abs(movedTo_->y - start.y) <= 1) start = *movedTo_;
    if (event.kind != Kind::move) return start;

    movedTo_ = keptOnDesktop({start.x + event.dx * area.width, start.y + event.dy * area.height}, start);
    return *movedTo_;
}

PointF InputInjector::keptOnDesktop(PointF target, PointF start) const {
    if (displays_.containing(nearestPixel(target))) return target;
    auto display = displays_.containing(nearestPixel(start));
    if (!display) display = displays_.main();
    if (!display) return start;
    const Rect frame = display->frame;
    return {std::clamp<double>(target.x, frame.x, frame.right() - 1),
            std::clamp<double>(target.y, frame.y, frame.bottom() - 1)};
}

void InputInjector::setButton(std::size_t button, bool down) {
    if (buttons_[button] == down) return;
    buttons_[button] = down;
    sink_.setButton(static_cast<int>(button), down);
}

} // namespace lumivar::sender
