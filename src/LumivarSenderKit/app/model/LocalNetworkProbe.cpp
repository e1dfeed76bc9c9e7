/*
 * Asks the system whether local addresses are refused and publishes the answer in the app state,
 * where a change is also logged. A refusal arms a timer that calls check again, so the probing
 * goes on until an answer is no refusal or a session exists. A stream that begins publishes false
 * by itself.
 */
#include "LumivarSenderKit/app/model/LocalNetworkProbe.h"

#include "LumivarCore/transport/LocalNetworkAccess.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr auto recheckDelay = 3s;

} // namespace

LocalNetworkProbe::LocalNetworkProbe(ModelContext& context, SessionKeeper& keeper)
    : context_(context), keeper_(keeper), streaming_(keeper.streamingBegan.connect([this] { publish(false); })) {}

void LocalNetworkProbe::check(std::vector<std::string> hosts) {
    if (keeper_.session() || checking_) return;
    checking_ = true;
    recheck_.cancel();

    // The multicast address goes only into this copy. The recheck keeps the plain hosts, so it is
    // not added again each round.
    auto all = hosts;
    all.insert(all.begin(), LocalNetworkAccess::multicast);
    const auto answered = lifetime_.guard([this, hosts = std::move(hosts)](bool denied) {
        checking_ = false;
        publish(denied);
        if (denied) recheck_ = context_.main.after(recheckDelay, [this, hosts] { check(hosts); });
    });
    LocalNetworkAccess::isDenied(context_.system.network, all, context_.system.main, answered);
}

void LocalNetworkProbe::publish(bool denied) {
    if (denied == *context_.state.localNetworkDenied) return;
    context_.state.localNetworkDenied.set(denied);
    senderLog(fmt::format("local network denied: {}", denied));
}

} // namespace lumivar::sender
