/*
 * Turns the ways a connection can fail into one exception type, whose factories each fix a kind
 * and a message.
 */
#include "Platform/network/TransportError.h"

#include <fmt/core.h>

#include <system_error>

namespace lumivar::platform {

TransportError::TransportError(Kind kind, const std::string& description, int errorNumber)
    : std::runtime_error(description), kind_(kind), errorNumber_(errorNumber) {}

TransportError TransportError::system(std::string_view operation, int errorNumber) {
    // A refused connection with operation "connect" reads "connect: Connection refused"; the
    // number is kept beside the text.
    return {Kind::system, fmt::format("{}: {}", operation, std::generic_category().message(errorNumber)), errorNumber};
}

TransportError TransportError::resolve(std::string_view host) {
    return {Kind::resolve, fmt::format("cannot resolve {}", host)};
}

TransportError TransportError::timeout() {
    return {Kind::timeout, "connection timed out"};
}

} // namespace lumivar::platform
