#pragma once

#include "Platform/network/Network.h"
#include "Platform/posix/Descriptor.h"

#include <vector>

/// The two things that we ask the kernel's routing socket for.
namespace lumivar::platform::Netlink {

/// The IPv4 and IPv6 neighbours that have answered on their link; empty when the tables cannot be read whole.
std::vector<Neighbour> neighbours();

/// A socket that becomes readable when an interface or an address changes. Throws `std::system_error`.
Descriptor openChangeFeed();
/// Empties the feed, and tells whether anything in it was a change.
bool drainChangeFeed(int feed);

} // namespace lumivar::platform::Netlink
