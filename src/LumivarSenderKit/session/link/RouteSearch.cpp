/*
 * Asks the planner for routes and dials them one at a time until a connection stands. `planned`
 * splits them into those to try first and a fallback list, and `tryNext` calls itself again after
 * each failure. The search ends in `onConnected_` or in `finish` with a message for the user.
 */
#include "LumivarSenderKit/session/link/RouteSearch.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr Duration planningWait = 500ms;

std::string noRoute(const std::string& name, bool cableOnly) {
    if (cableOnly)
        return L10n::t("No Thunderbolt cable to " + name + " (Thunderbolt cable only is on)",
                       name + "까지 Thunderbolt 케이블 연결이 없습니다 (Thunderbolt 케이블만 사용)");
    return L10n::t("No Thunderbolt, USB, Ethernet or Wi-Fi route to " + name,
                   name + "까지 Thunderbolt, USB, 이더넷, Wi-Fi 경로가 없습니다");
}

} // namespace

RouteSearch::RouteSearch(SessionContext& context, OnConnected onConnected)
    : context_(context), onConnected_(std::move(onConnected)), dialer_(context) {}

void RouteSearch::start() {
    context_.environment.planner.routes(context_.target, planningWait,
                                        context_.onMain([this](const std::vector<Route>& routes) { planned(routes); }));
}

void RouteSearch::planned(const std::vector<Route>& routes) {
    const auto preferred = context_.options.link;
    auto selection = RoutePlanner::select(routes, preferred);
    if (selection.routes.empty())
        return context_.session.finish(noRoute(context_.target.name, context_.environment.planner.cableOnly()));

    if (selection.fellBack) context_.snapshot.missingLink = preferred;
    untried_ = std::move(selection.routes);
    fallback_ = RoutePlanner::fallback(routes, preferred);
    tryNext();
}

void RouteSearch::tryNext() {
    // Swapping with the empty list also empties `fallback_`, so this happens once. With A
    // preferred and B and C as fallback, A's failure moves B and C over; when C fails too, both
    // lists are empty and the session ends.
    if (untried_.empty() && !fallback_.empty()) {
        context_.snapshot.missingLink = context_.options.link;
        untried_.swap(fallback_);
    }
    if (untried_.empty()) {
        const std::string& name = context_.target.name;
        return context_.session.finish(L10n::t("Could not reach " + name, name + "에 연결할 수 없습니다"));
    }

    // Copied, since the erase removes the element, and the completion needs the route later for
    // its caller or the log.
    const Route route = untried_.front();
    untried_.erase(untried_.begin());
    const std::string link = LinkLabel::name(route.kind);
    context_.setState(L10n::t("Connecting via " + link, link + "로 연결 중"));
    dialer_.dial(route, [this, route](ConnectResult result) {
        if (auto* connection = std::get_if<ConnectionRef>(&result)) return onConnected_(std::move(*connection), route);
        senderLog(fmt::format("route {} via {} failed: {}", rawValue(route.kind), route.interface,
                              std::get<TransportError>(result).what()));
        // This dials again from within the running completion and replaces it in the dialer, which
        // holds on to the old one until it returns.
        tryNext();
    });
}

} // namespace lumivar::sender
