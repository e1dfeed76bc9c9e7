/*
 * Asks the planner for the routes to each receiver, publishes the kinds of link they use in the
 * app state, and passes their addresses to the probe. Network changes, the cable and a task posted
 * at construction start a full survey; a recheck covers the active receiver alone. A survey
 * reports a change of the cable first, and the receivers are then published one by one as their
 * routes arrive.
 */
#include "LumivarSenderKit/app/model/LinkSurvey.h"

#include "Base/Log.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/network/Network.h"

#include <fmt/core.h>

#include <system_error>

namespace lumivar::sender {
namespace {

constexpr auto addressLookup = 500ms;
constexpr auto cableInterval = 2s;

} // namespace

LinkSurvey::LinkSurvey(ModelContext& context, LocalNetworkProbe& probe) : context_(context), probe_(probe) {
    try {
        networkChanges_ = context.system.network.watch(context.system.main, [this] { refresh(); });
    } catch (const std::system_error& error) {
        logLine(
            fmt::format("[sender] network changes cannot be followed ({}); only the cable is watched", error.what()));
    }
    // refresh() updates the remembered state through noticeCable(), so one change leads to one
    // survey from here.
    cableWatch_ = context.main.every(cableInterval, [this] {
        if (context_.cableIsPlugged() != cableWasPlugged_) refresh();
    });
    context.main.post(lifetime_.guard([this] { refresh(); }));
}

void LinkSurvey::survey(bool isRecheck) {
    noticeCable();

    AppState& state = context_.state;
    for (const DiscoveredReceiver& receiver : *state.receivers) {
        if (isRecheck && receiver.name != *state.activeReceiver) continue;
        const auto done = lifetime_.guard([this, name = receiver.name, isRecheck](const std::vector<Route>& routes) {
            planned(name, routes, isRecheck);
        });
        context_.system.planner.routes(receiver, addressLookup, [main = context_.system.main, done](auto routes) {
            main->post([done = done, routes = std::move(routes)]() mutable { done(routes); });
        });
    }

    auto links = *state.links;
    std::erase_if(links, [&](const auto& entry) { return !state.receiverNamed(entry.first); });
    state.links.update(std::move(links));
    // With no receivers planned() is not reached, so the probe is told here that there is nothing
    // to check.
    if (state.receivers->empty()) probe_.check({});
}

void LinkSurvey::noticeCable() {
    const bool plugged = context_.cableIsPlugged();
    // The new state is stored before the signal goes out, so a listener that refreshes does not
    // raise it again. It starts as unplugged, so a cable already in at launch is reported as
    // plugged in.
    if (plugged == std::exchange(cableWasPlugged_, plugged)) return;
    if (!plugged) senderLog("cable unplugged");
    cableChanged.emit(plugged);
}

void LinkSurvey::planned(const std::string& receiver, const std::vector<Route>& routes, bool isRecheck) {
    AppState& state = context_.state;
    // An entry for a receiver that has left meanwhile would hide its return.
    if (!state.receiverNamed(receiver)) return;

    std::vector<std::string> hosts;
    for (const Route& route : routes)
        if (route.kind != LinkKind::loopback) hosts.push_back(route.address);
    probe_.check(std::move(hosts));

    auto links = *state.links;
    links[receiver] = RoutePlanner::kinds(routes);
    // Compared before the update, which would make both sides equal.
    const bool changed = links != *state.links;
    state.links.update(std::move(links));
    surveyed.emit({receiver, changed, isRecheck});
}

} // namespace lumivar::sender
