#include "Platform/gnome/GnomeInputSink.h"

#include "Base/Log.h"

#include <fmt/format.h>

#include <cstdlib>
#include <thread>

#include <linux/input-event-codes.h>

namespace lumivar::platform {
namespace {

/// A touchpad's scrolling ends when the fingers lift, which the receiver does not tell; a pause this long stands in
/// for it, so that programs that glide on after a flick do.
constexpr Duration scrollPause = 120ms;

/// Long enough for the programs of a loaded desktop to take up a new keyboard, and short enough to pass unnoticed
/// once in a session.
constexpr Duration keyboardSettling = 100ms;

/// After Mutter refused a session, input goes unposted this long before we ask again, so that a burst of events does
/// not become a burst of refused calls on the main queue.
constexpr Duration refusalPause = 1s;

/// The keysym of Caps Lock: whatever key the user has given it, if any.
constexpr std::uint32_t capsLockSymbol = 0xffe5;

} // namespace

GnomeInputSink::GnomeInputSink(MutterConnection& connection, const Displays& displays, CursorSource& cursor,
                               QueueRef queue)
    : connection_(connection), displays_(displays), cursor_(cursor), queue_(std::move(queue)),
      displaysChanged_(displays_.changed().connect([this] {
          if (!connection_.showsOurs())
              end();
          else if (!session_)
              // The programs take up the session's new keyboard on their own turns, which on a loaded desktop last
              // longer than a first key could be kept waiting: the keyboard is made as soon as a display of ours shows,
              // seconds before anyone types on it.
              session(/*settle=*/false);
      })) {}

GnomeInputSink::~GnomeInputSink() {
    end();
}

void GnomeInputSink::end() {
    releaseAll();
    scrollEnd_.cancel();
    session_.reset();
    capsAsked_.reset();
}

MutterSession* GnomeInputSink::session(bool settle) {
    if (session_ && session_->closed()) {
        // Mutter let go of what the session held.
        session_.reset();
        keysDown_.clear();
        buttonsDown_.clear();
    }
    if (!session_ && connection_.bus()) {
        if (refusedAt_ && queue_->now() - *refusedAt_ < refusalPause) return nullptr;
        try {
            session_ = std::make_unique<MutterSession>(*connection_.bus());
        } catch (const BusError& error) {
            // One line for a run of refusals.
            if (!refusedAt_)
                logLine(
                    fmt::format("input: cannot be posted: Mutter refused a remote desktop session ({})", error.what()));
            refusedAt_ = queue_->now();
            return nullptr;
        }
        refusedAt_.reset();
        // Mutter makes a session's keyboard with its first key, and the first press that it brings reaches no
        // program: Xwayland, for one, counts it as held but sends no event for it. A tap of Shift, which types
        // nothing, takes that place; the programs then need a moment to take up the new keyboard.
        for (const bool down : {true, false})
            session_->setKey(KEY_LEFTSHIFT, down);
        if (settle) std::this_thread::sleep_for(keyboardSettling);
    }
    return session_.get();
}

void GnomeInputSink::releaseAll() {
    if (!session_ || session_->closed()) return;
    for (const auto key : std::exchange(keysDown_, {}))
        session_->setKey(key, false);
    for (const auto button : std::exchange(buttonsDown_, {}))
        session_->setButton(button, false);
}

std::optional<Point> GnomeInputSink::pointerLocation() {
    if (const auto seen = cursor_.location()) return seen;
    return movedTo_;
}

void GnomeInputSink::movePointer(Point location) {
    const auto display = displays_.containing(location);
    if (!display) return;
    // A display that mirrors another is reached through the other.
    const auto target = connection_.inputTarget(display->mirrors.value_or(display->id));
    if (!target) return;
    target->session->movePointer(target->stream,
                                 {1.0 * (location.x - display->frame.x), 1.0 * (location.y - display->frame.y)});
    movedTo_ = location;
}

void GnomeInputSink::setButton(int button, bool down) {
    const auto code = InputCodes::evdevButton(button);
    auto* input = code ? session() : nullptr;
    if (!input) return;
    if (down ? !buttonsDown_.insert(*code).second : buttonsDown_.erase(*code) == 0) return;
    input->setButton(*code, down);
}

void GnomeInputSink::scroll(int horizontal, int vertical) {
    auto* input = session();
    if (!input) return;
    // Ours count up and left, Mutter's down and right.
    if (vertical != 0) input->turnWheel(MutterSession::Axis::vertical, -vertical);
    if (horizontal != 0) input->turnWheel(MutterSession::Axis::horizontal, -horizontal);
}

void GnomeInputSink::scrollSmoothly(PointF points) {
    auto* input = session();
    if (!input) return;
    input->scrollSmoothly({-points.x, -points.y}, false);
    scrollEnd_ = queue_->after(scrollPause, [this] {
        if (session_ && !session_->closed()) session_->scrollSmoothly({}, true);
    });
}

void GnomeInputSink::setKey(KeyCode key, bool down) {
    const auto code = InputCodes::evdevCode(key);
    auto* input = code ? session() : nullptr;
    if (!input) return;
    if (down ? !keysDown_.insert(*code).second : keysDown_.erase(*code) == 0) return;
    input->setKey(*code, down);
}

void GnomeInputSink::setCapsLock(bool on) {
    auto* input = session();
    if (!input || capsAsked_ == on) return;
    // Mutter's keyboard takes a moment to show a tap, so the state is asked only when the wish changes.
    capsAsked_ = on;
    try {
        if (input->capsLock() == on) return;
    } catch (const BusError&) {
        return;
    }
    // By its symbol, not by its key, which many people have turned into Control or Escape.
    input->tapSymbol(capsLockSymbol);
}

} // namespace lumivar::platform
