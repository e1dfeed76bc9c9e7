#include "LumivarSenderKit/app/model/AutoConnect.h"

#include "LumivarSenderKit/app/model/Backoff.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

constexpr auto firstRetry = 3s;
constexpr auto slowestRetry = 60s;
/// Past this many, the delay is the slowest anyway.
constexpr int maxCountedFailures = 1000;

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
    if (!receiver) {
        paused_ = false;
        return;
    }
    // Only the cable makes the receiver a monitor; over any other link, connecting is the user's choice.
    const auto link = linkToTake(context_.state.linksTo(receiver->name), context_.settings.link());
    if (!paused_ && link == LinkKind::thunderbolt) keeper_.connect(*receiver, SessionKeeper::Initiator::app);
}

void AutoConnect::retryLater() {
    if (!*context_.settings.autoConnect) return;
    retry_ = context_.main.after(retryDelay(failures_), [this] { connectIfPossible(); });
    // A receiver that is away for years must not overflow the count.
    failures_ = std::min(failures_, maxCountedFailures) + 1;
}

std::optional<LinkKind> AutoConnect::linkToTake(const std::vector<LinkKind>& kinds, std::optional<LinkKind> pinned) {
    if (kinds.empty()) return std::nullopt;
    return pinned && std::ranges::count(kinds, *pinned) > 0 ? *pinned : kinds.front();
}

Duration AutoConnect::retryDelay(int failures) {
    return backoff(firstRetry, failures, slowestRetry);
}

void AutoConnect::startAfresh() {
    paused_ = false;
    failures_ = 0;
}

} // namespace lumivar::sender
