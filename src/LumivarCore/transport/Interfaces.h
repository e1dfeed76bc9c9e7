#pragma once

#include "Platform/network/Network.h"

#include <optional>
#include <string>

/// Which interface an address belongs to. Trust rests on the answers, so where there are two there is none. Any thread.
namespace lumivar::Interfaces {

std::optional<std::string> loopbackName(const platform::Network& network);
std::optional<std::string> name(const platform::Network& network, unsigned index);

/// The interface that holds one of this computer's addresses.
std::optional<std::string> owningInterface(const platform::Network& network, const platform::IPAddress& local);

/// The interface that holds our end of a connection. Any host may dial an address that was put on the loopback
/// interface, so that interface is named only for a peer with a loopback address.
std::optional<std::string> localInterface(const platform::Network& network, const platform::IPAddress& local,
                                          const platform::IPAddress& peer);

/// The interface on whose link a peer sits; none for a peer behind a router or on this computer.
std::optional<std::string> reachingInterface(const platform::Network& network, const platform::IPAddress& peer);

} // namespace lumivar::Interfaces
