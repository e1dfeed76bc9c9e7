#pragma once

#include "LumivarSenderKit/session/link/Dialer.h"

#include <vector>

namespace lumivar::sender {

/// Finds a session's first connection: the routes of the preferred kind in order, then all others. Ends the session
/// when none leads to the receiver. Main queue.
class RouteSearch {
public:
    using OnConnected = std::function<void(ConnectionRef, Route)>;

    RouteSearch(SessionContext& context, OnConnected onConnected);

    void start();

private:
    void planned(const std::vector<Route>& routes);
    void tryNext();

    SessionContext& context_;
    const OnConnected onConnected_;
    Dialer dialer_;
    std::vector<Route> untried_;
    std::vector<Route> fallback_;
};

} // namespace lumivar::sender
