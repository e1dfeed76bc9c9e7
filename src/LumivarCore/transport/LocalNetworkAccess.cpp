/*
 * Asks the network whether numeric addresses are forbidden and posts the answer to the caller's
 * queue. One form tests on a separate queue in a race with a timer; the other tests on the calling
 * thread.
 */
#include "LumivarCore/transport/LocalNetworkAccess.h"

#include <algorithm>
#include <memory>

namespace lumivar::LocalNetworkAccess {

void isDenied(const platform::Network& network, std::string host, Duration wait, Queue& tests, const QueueRef& queue,
              std::function<void(bool denied)> completion) {
    // Whichever comes first, the kernel's answer or the end of the wait, answers; both reach it on `queue`.
    const auto pending = std::make_shared<std::function<void(bool)>>(std::move(completion));
    const auto finish = [pending](bool denied) {
        // The shared function is emptied before it is called, so the later of the two finds
        // nothing to run.
        if (*pending) std::exchange(*pending, nullptr)(denied);
    };
    // The timer starts before the test is posted, so time spent behind other tests counts towards
    // the wait.
    queue->postAfter(wait, [finish] { finish(false); });
    tests.post([&network, host = std::move(host), queue, finish] {
        const bool denied = network.forbids(host);
        queue->post([finish, denied] { finish(denied); });
    });
}

void isDenied(const platform::Network& network, const std::vector<std::string>& hosts, const QueueRef& queue,
              std::function<void(bool denied)> completion) {
    // Stops at the first refused address; an empty list answers false.
    const bool denied = std::ranges::any_of(hosts, [&](const std::string& host) { return network.forbids(host); });
    queue->post([completion = std::move(completion), denied] { completion(denied); });
}

} // namespace lumivar::LocalNetworkAccess
