#include "LumivarSenderKit/app/model/AutoConnect.h"

#include "LumivarSenderKit/app/model/Backoff.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

constexpr auto firstRetry = 3s;
constexpr auto slowestRetry = 60s;

} // namespace

AutoConnect::AutoConnect(ModelContext& context, SessionKeeper& keeper) : context_(context), keeper_(keeper) {
    subscriptions_.push_back(keeper.willConnect.connect([this](SessionKeeper::Initiator initiator) {
        if (initiator == SessionKeeper::Initiator::user) startAfresh();
        cancelRetry();
    }));
    subscriptions_.push_back(keeper.streamingBegan.connect([this] { failures_ = 0; }));
    subscriptions_.push_back(keeper.stoppedByUser.connect([this] { paused_ = true; }));
}

void AutoConnect::connectIfPossible() {
    if (keeper_.session() || context_.screensAsleep || !context_.mayRecordScreen()) return;
    const auto name = context_.settings.lastReceiver();
    if (!*context_.settings.autoConnect || !name) return;

    const DiscoveredReceiver* const receiver = context_.state.receiverNamed(name);
    if (!receiver)
        paused_ = false;
    else if (!paused_ && reachableByCable(*receiver))
        keeper_.connect(*receiver, SessionKeeper::Initiator::app);
}

void AutoConnect::retryLater() {
    if (*context_.settings.autoConnect)
        retry_ = context_.main.after(backoff(firstRetry, failures_++, slowestRetry), [this] { connectIfPossible(); });
}

void AutoConnect::startAfresh() {
    paused_ = false;
    failures_ = 0;
}

/// Whether the cable is the link that a session would take.
bool AutoConnect::reachableByCable(const DiscoveredReceiver& receiver) const {
    const auto kinds = context_.state.linksTo(receiver.name);
    if (kinds.empty()) return false;
    const auto pinned = context_.settings.link();
    const bool pinnedLeadsThere = pinned && std::ranges::count(kinds, *pinned) > 0;
    return (pinnedLeadsThere ? *pinned : kinds.front()) == LinkKind::thunderbolt;
}

} // namespace lumivar::sender
