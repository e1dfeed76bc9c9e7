/*
 * Connects to one route and hands the result over on the main queue. `pending_` owns the
 * completion and marks the current attempt; callbacks hold it only weakly, so replacing or
 * resetting it disowns them.
 */
#include "LumivarSenderKit/session/link/Dialer.h"

#include "LumivarSenderKit/session/SessionContext.h"

namespace lumivar::sender {
namespace {

constexpr Duration connectTimeout = 2s;

} // namespace

Endpoint endpointFor(const Route& route, std::uint16_t port) {
    return {route.address, port, route.kind == LinkKind::loopback ? std::nullopt : std::optional(route.interface)};
}

void Dialer::dial(const Route& route, Completion completion) {
    pending_ = std::make_shared<Completion>(std::move(completion));

    auto arrive = [this, attempt = std::weak_ptr(pending_)](ConnectResult result) {
        const auto wanted = attempt.lock();
        // `wanted` is tested first: without it the dialer may be gone, and `context_` must not be
        // read. It also keeps the completion alive while that runs.
        if (wanted && !context_.hasEnded()) return (*wanted)(std::move(result));
        if (const auto* connection = std::get_if<ConnectionRef>(&result)) (*connection)->close("Cancelled");
    };

    context_.environment.connector.connect(endpointFor(route, context_.target.port), connectTimeout,
                                           [main = context_.environment.main, arrive](ConnectResult result) {
                                               main->post([arrive, result = std::move(result)] { arrive(result); });
                                           });
}

} // namespace lumivar::sender
