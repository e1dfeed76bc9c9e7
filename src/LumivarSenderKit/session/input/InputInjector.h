#pragma once

#include "Base/Geometry.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarSenderKit/session/input/HeldKeys.h"
#include "LumivarSenderKit/session/input/LockScreenLog.h"
#include "Platform/displays/Displays.h"
#include "Platform/input/InputSink.h"
#include "Platform/power/Power.h"

#include <bitset>
#include <optional>

namespace lumivar::sender {

/// Plays the receiver's keyboard and mouse on this computer. Whether the receiver may do that is for the session to
/// decide. Main queue.
class InputInjector {
public:
    InputInjector(platform::InputSink& sink, const platform::Displays& displays, platform::Power& power,
                  QueueRef queue);
    ~InputInjector() { releaseAll(); }

    /// `area` is the part of the desktop that the stream shows (`streamedArea`).
    void inject(const InputEvent& event, Rect area);
    /// Lets go of every key and button. Call it when the link is lost or input is switched off, since the releases that
    /// the receiver sends will not arrive.
    void releaseAll();

private:
    static constexpr std::size_t buttonCount = 32;

    void warnIfUnavailable();
    /// Each answers whether anything was posted.
    bool injectKey(const InputEvent& event);
    bool injectPointer(const InputEvent& event, Rect area);
    bool scroll(const InputEvent& event, Point location);

    PointF locate(const InputEvent& event, Rect area);
    PointF keptOnDesktop(PointF target, PointF start) const;
    /// Gets pointer and modifiers ready for a click or a turn of the wheel.
    void aim(Point location, platform::ModifierFlags flags);
    void setButton(std::size_t button, bool down);

    platform::InputSink& sink_;
    const platform::Displays& displays_;
    HeldKeys keys_;
    LockScreenLog lockScreenLog_;

    std::bitset<buttonCount> buttons_;
    /// The scrolling, in notches, that has not made a whole one yet.
    PointF scrollRest_;
    /// Where the last relative move put the pointer, with the fractions that the system drops.
    std::optional<PointF> movedTo_;
    bool warned_ = false;
};

} // namespace lumivar::sender
