#pragma once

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
    using Argument = std::variant<bool, std::uint32_t, std::string>;

    /// Throws `BusError`.
    Bus(Kind kind, QueueRef queue);

    BusMessage call(const BusObject& object, const char* method, std::initializer_list<Argument> arguments = {});
    /// The answer is ready to be read as the property's own type.
    BusMessage property(const BusObject& object, const char* name);

    /// A `BusError` from the listener drops that signal.
    Subscription onSignal(const BusObject& object, const char* name, std::function<void(BusMessage&)> listener);

private:
    struct Close {
        void operator()(sd_bus* bus) const;
    };

    void dispatch();

    QueueRef queue_;
    std::unique_ptr<sd_bus, Close> bus_;
    std::optional<ReadWatch> watch_;
    Timer pendingDispatch_;
};

} // namespace lumivar::platform
