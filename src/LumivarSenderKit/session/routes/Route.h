#pragma once

#include "LumivarCore/wire/LinkKind.h"

#include <string>

namespace lumivar::sender {

/// One way to reach a receiver.
struct Route {
    /// The local interface to bind to.
    std::string interface;
    /// The receiver's numeric address on that link.
    std::string address;
    LinkKind kind = LinkKind::unsupported;

    bool operator==(const Route&) const = default;
};

} // namespace lumivar::sender
