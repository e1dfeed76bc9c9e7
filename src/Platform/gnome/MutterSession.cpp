/*
 * Runs a remote desktop session of Mutter over D-Bus together with a screen cast tied to it by its
 * id. The constructor creates both and starts them; each recording then makes a stream object on
 * the screen cast, starts it and waits for Mutter to name its PipeWire node. Input is sent on the
 * remote desktop session without waiting for answers, and is dropped once `closed_` is set. The
 * destructor stops only the remote desktop session, and the rest ends with it.
 */
#include "Platform/gnome/MutterSession.h"

#include "Base/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>

namespace lumivar::platform {
namespace {

constexpr const char* remoteDesktopService = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* screenCastService = "org.gnome.Mutter.ScreenCast";
constexpr const char* remoteDesktopSession = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr const char* screenCastSession = "org.gnome.Mutter.ScreenCast.Session";
constexpr const char* screenCastStream = "org.gnome.Mutter.ScreenCast.Stream";

/// Mutter announces a stream's node as soon as its PipeWire stream exists, which takes a few milliseconds.
constexpr Duration nodePatience = 2s;

/// The cursor travels beside the picture, in each frame's metadata, and is never drawn into it.
constexpr std::uint32_t cursorAsMetadata = 2;

constexpr std::uint32_t axisFinished = 1 << 0;
constexpr std::uint32_t axisFromFinger = 1 << 2;

// The options that end the arguments of both recording calls, so virtual and real monitors deliver
// the cursor the same way.
void castProperties(BusMessage& call) {
    call.open('a', "{sv}").entry("cursor-mode", "u", cursorAsMetadata).close();
}

} // namespace

MutterSession::MutterSession(Bus& bus) : bus_(bus) {
    remoteDesktop_ =
        bus_.call({remoteDesktopService, "/org/gnome/Mutter/RemoteDesktop", remoteDesktopService}, "CreateSession")
            .readObjectPath();
    const BusObject session{remoteDesktopService, remoteDesktop_.path.c_str(), remoteDesktopSession};
    // Subscribed before `Start`, so a session that ends right after starting is still noticed.
    closedSignal_ = bus_.onSignal(session, "Closed", [this](BusMessage&) {
        // Tells of the end once, however often the signal comes.
        if (std::exchange(closed_, true)) return;
        logLine("gnome: Mutter ended a remote desktop session");
        closedByMutter_.emit();
    });
    try {
        // This id is what ties the screen cast to the remote desktop session, so it must be read
        // before the cast is created.
        const std::string id = bus_.property(session, "SessionId").readString();
        screenCast_ = bus_.call({screenCastService, "/org/gnome/Mutter/ScreenCast", screenCastService}, "CreateSession",
                                [&](BusMessage& call) {
                                    call.open('a', "{sv}").entry("remote-desktop-session-id", "s", id).close();
                                })
                          .readObjectPath();
        bus_.call(session, "Start");
    } catch (const BusError&) {
        closedSignal_.cancel();
        // The destructor does not run when a constructor throws, so the session that Mutter
        // already made is stopped here. Nobody waits for the answer, as the first error is the one
        // to report.
        bus_.send(session, "Stop", [](BusMessage&) {});
        throw;
    }
}

MutterSession::~MutterSession() {
    // Cancelled before `Stop`, so the end that we ask for ourselves is not reported as Mutter's.
    closedSignal_.cancel();
    streamAdded_.cancel();
    if (closed_) return;
    try {
        // The screen cast, its streams and the monitors they added stop with it.
        bus_.call({remoteDesktopService, remoteDesktop_.path.c_str(), remoteDesktopSession}, "Stop");
    } catch (const BusError& error) {
        logLine(fmt::format("gnome: could not stop a remote desktop session ({})", error.what()));
    }
}

void MutterSession::start(const ObjectPath& stream, std::function<void(Stream)> started) {
    // Listens before calling `Start`, or the node could be announced with nobody waiting. There is
    // one slot for this subscription: start another stream only when the node of the one before
    // has come.
    streamAdded_ = bus_.onSignal({screenCastService, stream.path.c_str(), screenCastStream}, "PipeWireStreamAdded",
                                 [this, stream, started = std::move(started)](BusMessage& signal) {
                                     const std::uint32_t node = signal.readUnsigned();
                                     // Cancelled before the callback: done afterwards, it would
                                     // cancel the wait of a stream that the callback itself had
                                     // started.
                                     streamAdded_.cancel();
                                     started({stream, node});
                                 });
    // Streams recorded after the session started start on their own call.
    bus_.call({screenCastService, stream.path.c_str(), screenCastStream}, "Start");
}

// Returns without waiting for the node, unlike `recordMonitor`: the caller goes on, and the
// callback gets the stream later.
void MutterSession::recordVirtual(std::function<void(Stream)> started) {
    start(bus_.call({screenCastService, screenCast_.path.c_str(), screenCastSession}, "RecordVirtual", castProperties)
              .readObjectPath(),
          std::move(started));
}

MutterSession::Stream MutterSession::recordMonitor(const std::string& connector) {
    std::optional<Stream> started;
    start(bus_.call({screenCastService, screenCast_.path.c_str(), screenCastSession}, "RecordMonitor",
                    [&](BusMessage& call) {
                        // The order is part of the call: the connector first, then the options.
                        call.add(connector);
                        castProperties(call);
                    })
              .readObjectPath(),
          [&](Stream stream) { started = stream; });
    // A monitor that is there already is read at once, so this short wait stays on the queue.
    if (!bus_.waitUntil([&] { return started.has_value(); }, nodePatience)) {
        // The handler writes to the local `started`, so it must be gone before this function is
        // left; a late signal would write to a variable that no longer exists.
        streamAdded_.cancel();
        throw BusError("Mutter announced no PipeWire stream for the screen cast");
    }
    return *started;
}

Descriptor MutterSession::openPipeWireRemote() {
    // Mutter's streams are nodes of the user's own PipeWire daemon, which takes a connection to its socket.
    const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
    // An empty variable counts as unset, here and for the name below.
    if (!folder || !*folder) folder = std::getenv("XDG_RUNTIME_DIR");
    const char* name = std::getenv("PIPEWIRE_REMOTE");
    if (!name || !*name) name = "pipewire-0";
    if (!folder || !*folder) throw BusError("reaching PipeWire: XDG_RUNTIME_DIR is unset");
    // With the folder /run/user/1000 and the default name this gives /run/user/1000/pipewire-0; a
    // name that starts with a slash is already the whole path.
    const std::string path = name[0] == '/' ? name : fmt::format("{}/{}", folder, name);

    sockaddr_un address{.sun_family = AF_UNIX};
    // A path that exactly fills the array is refused too: `copy` adds no terminator, so the last
    // byte must stay the zero from the initialisation.
    if (path.size() >= sizeof address.sun_path) throw BusError("reaching PipeWire: its socket's path is too long");
    path.copy(address.sun_path, path.size());
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket || connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw BusError(fmt::format("reaching PipeWire at {}: {}; is the pipewire service running?", path,
                                   std::generic_category().message(errno)));
    return socket;
}

// Every input method ends here. Failures to send are logged, not thrown, so callers cannot tell a
// dropped event from one that was sent.
void MutterSession::notify(const char* method, const Bus::Writer& write) {
    if (closed_) return;
    try {
        bus_.send({remoteDesktopService, remoteDesktop_.path.c_str(), remoteDesktopSession}, method, write);
        // An event that got through arms the log line again, so a later failure is reported anew.
        notSending_ = false;
    } catch (const BusError& error) {
        // A bus that has gone refuses every event from then on: one line says so, not one for each key and motion.
        if (!std::exchange(notSending_, true)) logLine(fmt::format("gnome: input not sent ({})", error.what()));
    }
}

void MutterSession::movePointer(const ObjectPath& stream, PointF location) {
    notify("NotifyPointerMotionAbsolute",
           [&](BusMessage& call) { call.add(stream.path).add(location.x).add(location.y); });
}

void MutterSession::setButton(std::uint32_t button, bool down) {
    // Mutter takes a button as a signed number but a key code as an unsigned one; `add` picks the
    // D-Bus type from the argument's, so the cast matters.
    notify("NotifyPointerButton", [&](BusMessage& call) { call.add(static_cast<std::int32_t>(button)).add(down); });
}

void MutterSession::setKey(std::uint32_t key, bool down) {
    notify("NotifyKeyboardKeycode", [&](BusMessage& call) { call.add(key).add(down); });
}

void MutterSession::tapSymbol(std::uint32_t keysym) {
    // The press and the release are two messages, sent in this order.
    for (const bool down : {true, false})
        notify("NotifyKeyboardKeysym", [&](BusMessage& call) { call.add(keysym).add(down); });
}

// Unlike the input methods this waits for Mutter's answer, and does not look at `closed_` first.
bool MutterSession::capsLock() {
    return bus_.property({remoteDesktopService, remoteDesktop_.path.c_str(), remoteDesktopSession}, "CapsLockState")
        .readBool();
}

void MutterSession::turnWheel(Axis axis, std::int32_t notches) {
    // One notch down goes out as axis 0 with 1, one notch up as axis 0 with -1.
    notify("NotifyPointerAxisDiscrete",
           [&](BusMessage& call) { call.add(static_cast<std::uint32_t>(axis)).add(notches); });
}

void MutterSession::scrollSmoothly(PointF pixels, bool finished) {
    // Gives 4 while the fingers move and 5 for the event that ends the motion.
    const std::uint32_t flags = axisFromFinger | (finished ? axisFinished : 0);
    notify("NotifyPointerAxis", [&](BusMessage& call) { call.add(pixels.x).add(pixels.y).add(flags); });
}

} // namespace lumivar::platform
