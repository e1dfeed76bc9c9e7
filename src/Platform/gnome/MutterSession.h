#pragma once

#include "Base/Geometry.h"
#include "Base/Signal.h"
#include "Platform/dbus/Bus.h"
#include "Platform/posix/Descriptor.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumivar::platform {

/// One remote desktop session of Mutter with the screen cast that belongs to it: the way to add a monitor, to read
/// one, and to post input. Mutter ends it, and with it the monitors it added and the keys and buttons it holds down,
/// when it is stopped here or our connection to the bus goes, also when the process is killed. Main queue.
class MutterSession {
public:
    /// One cast: the stream's object, which names it in input calls, and its node in Mutter's PipeWire.
    struct Stream {
        ObjectPath path;
        std::uint32_t node = 0;
    };

    enum class Axis : std::uint32_t { vertical = 0, horizontal = 1 };

    /// Creates and starts the session. Throws `BusError`.
    explicit MutterSession(Bus& bus);
    ~MutterSession();
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;

    /// A new monitor, which appears once a reader of the stream has said its size, and goes with the session.
    /// `started` comes once Mutter has announced the stream's node, a few milliseconds later, if the session lasts.
    /// Throws `BusError`.
    void recordVirtual(std::function<void(Stream)> started);
    /// The picture of a monitor that is there already, by its connector. Throws `BusError`.
    Stream recordMonitor(const std::string& connector);
    /// A connection to the PipeWire through which this session's streams are read. Throws `BusError`.
    Descriptor openPipeWireRemote();

    /// Mutter ended the session, or the bus went.
    bool closed() const { return closed_; }
    const Signal<>& closedByMutter() const { return closedByMutter_; }

    /// Input is sent without waiting for an answer, in order; a session that has gone drops it.
    void movePointer(const ObjectPath& stream, PointF location);
    /// An evdev button code such as BTN_LEFT.
    void setButton(std::uint32_t button, bool down);
    /// An evdev key code.
    void setKey(std::uint32_t key, bool down);
    /// Notches of a wheel; positive is down, and right.
    void turnWheel(Axis axis, std::int32_t notches);
    /// Presses and releases whatever key gives that keysym in the user's keymap.
    void tapSymbol(std::uint32_t keysym);
    /// Caps Lock as Mutter's keyboard has it. Throws `BusError`.
    bool capsLock();
    /// Pixels of smooth scrolling, as from a touchpad; positive is down, and right. `finished` ends the motion, which
    /// lets programs glide on.
    void scrollSmoothly(PointF pixels, bool finished);

private:
    void start(const ObjectPath& stream, std::function<void(Stream)> started);
    void notify(const char* method, const Bus::Writer& write);

    Bus& bus_;
    ObjectPath remoteDesktop_;
    ObjectPath screenCast_;
    bool closed_ = false;
    /// The last event could not be sent.
    bool notSending_ = false;
    Signal<> closedByMutter_;
    Subscription closedSignal_;
    /// Waits for the node of the stream that was started last.
    Subscription streamAdded_;
};

} // namespace lumivar::platform
