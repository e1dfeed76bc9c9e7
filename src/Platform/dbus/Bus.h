#pragma once

#include "Base/Clock.h"
#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Platform/dbus/BusMessage.h"
#include "Platform/posix/ReadWatch.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>

struct sd_bus;

namespace lumivar::platform {

/// One interface of an object on a bus.
struct BusObject {
    const char* service;
    /// Null only in `onSignal`, for every object of the service.
    const char* path;
    const char* interface;
};

/// A connection to D-Bus. Calls block until the answer comes, for two seconds at most, and throw `BusError`. It lives
/// on the queue it was made with.
class Bus {
public:
    enum class Kind { system, session };
    using Argument = std::variant<bool, std::int32_t, std::uint32_t, double, std::string, ObjectPath>;
    /// Writes a call's arguments where a list of plain values cannot say them: containers, dictionaries, variants.
    using Writer = std::function<void(BusMessage&)>;

    /// Throws `BusError`.
    Bus(Kind kind, QueueRef queue);
    /// A connection for calls alone, which no thread watches, so that an answer wakes only its caller: on a watched
    /// one each answer also wakes the watch's thread, which hands the queue a read that finds nothing. It takes no
    /// signals. Throws `BusError`.
    explicit Bus(Kind kind);

    BusMessage call(const BusObject& object, const char* method, std::initializer_list<Argument> arguments = {});
    BusMessage call(const BusObject& object, const char* method, const Writer& write);
    /// Sends a call without waiting for its answer, for the many small ones that must not wait on each other. Calls
    /// arrive in the order sent. Throws `BusError` only when it cannot be sent.
    void send(const BusObject& object, const char* method, const Writer& write);
    /// The answer is ready to be read as the property's own type.
    BusMessage property(const BusObject& object, const char* name);

    /// A `BusError` from the listener drops that signal. Not on a connection for calls alone.
    Subscription onSignal(const BusObject& object, const char* name, std::function<void(BusMessage&)> listener);

    /// Handles what arrives, signals included, until `done` says so or the time is up; answers `done`. For the few
    /// steps that cannot go on before a signal, such as a stream's node that is announced after the call.
    bool waitUntil(const std::function<bool()>& done, Duration timeout);

private:
    struct Close {
        void operator()(sd_bus* bus) const;
    };

    /// A method call with its arguments written, not yet sent.
    BusMessage request(const BusObject& object, const char* method, const Writer& write);
    void dispatch();
    static sd_bus* open(Kind kind);

    QueueRef queue_;
    std::unique_ptr<sd_bus, Close> bus_;
    std::optional<ReadWatch> watch_;
    Timer pendingDispatch_;
};

} // namespace lumivar::platform
