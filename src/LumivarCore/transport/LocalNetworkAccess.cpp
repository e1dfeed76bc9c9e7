#include "LumivarCore/transport/LocalNetworkAccess.h"

#include <algorithm>

namespace lumivar::LocalNetworkAccess {

void isDenied(const platform::Network& network, const std::vector<std::string>& hosts, const QueueRef& queue,
              std::function<void(bool denied)> completion) {
    const bool denied = std::ranges::any_of(hosts, [&](const std::string& host) { return network.forbids(host); });
    queue->post([completion = std::move(completion), denied] { completion(denied); });
}

} // namespace lumivar::LocalNetworkAccess
