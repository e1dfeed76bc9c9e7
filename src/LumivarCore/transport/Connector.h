#pragma once

#include "LumivarCore/transport/Connection.h"
#include "Platform/network/TransportError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace lumivar {

using platform::TransportError;

struct Endpoint {
    /// A name or a numeric address.
    std::string host;
    std::uint16_t port = 0;
    /// The only interface that the connection may use.
    std::optional<std::string> interfaceName;

    bool operator==(const Endpoint&) const = default;
};

using ConnectResult = std::variant<ConnectionRef, TransportError>;

/// Opens connections. Any thread may call.
class Connector {
public:
    virtual ~Connector() = default;

    /// Gives each address of the host the whole time-out. The completion runs once, on a background queue, with a
    /// connection that is not started yet or with the error of the last attempt.
    virtual void connect(Endpoint endpoint, Duration timeout, std::function<void(ConnectResult)> completion) = 0;
};

} // namespace lumivar
