#pragma once

#include "Base/Clock.h"
#include "Base/Queue.h"
#include "Platform/network/Network.h"

#include <functional>
#include <string>
#include <vector>

/// Whether the system keeps this app off the local network, as a sandbox, a security module or a routing rule can.
namespace lumivar::LocalNetworkAccess {

/// The IPv4 group of multicast DNS.
inline constexpr const char* multicast = "224.0.0.251";

/// Answers once, later, on `queue`: true when the numeric address is refused. One that merely cannot be reached is
/// not. The test runs on `tests`, so that the caller's queue never waits for the kernel, and one that has not answered
/// within `wait` counts as allowed. The network must outlive `tests`, whose destruction waits for a test under way.
void isDenied(const platform::Network& network, std::string host, Duration wait, Queue& tests, const QueueRef& queue,
              std::function<void(bool denied)> completion);

/// Answers once, later, on the queue: true when any of the numeric addresses is refused. Nothing is sent, and the
/// kernel answers at once, so there is no time to wait for.
void isDenied(const platform::Network& network, const std::vector<std::string>& hosts, const QueueRef& queue,
              std::function<void(bool denied)> completion);

} // namespace lumivar::LocalNetworkAccess
