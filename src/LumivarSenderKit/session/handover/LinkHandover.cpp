/*
 * Moves a running stream to another link, either as a planned move while the old link still works
 * or as a recovery after it was lost. Both run a Handoff and install its result through
 * complete(). If the old link dies during a planned move, a handoff that is already switching
 * carries on alone; an earlier one is abandoned for a recovery. Nothing can start until prepare()
 * has stored the terms.
 */
#include "LumivarSenderKit/session/handover/LinkHandover.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/transport/Handover.h"
#include "LumivarSenderKit/capture/FrameStreamer.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/stream/RunningStream.h"
#include "Platform/network/Network.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr Duration planningWait = 500ms;
// Covers the whole move, including the planning wait and any encoder check.
constexpr Duration plannedMoveTime = 6s;

/// Wi-Fi drops its carrier for a moment when it roams.
int inactiveChecksUntilLost(LinkKind kind) {
    return kind == LinkKind::wifi ? 4 : 2;
}

std::string describe(const Handoff::NewLink& link) {
    const auto& video = link.config.video;
    return fmt::format(
        "{} via {}, {:.2f} Gbps measured, {} path, video {}", rawValue(link.route.kind), link.route.interface,
        link.capacityGbps, rawValue(link.config.path),
        video ? fmt::format("{}x{} at {} Mbps", video->pixels.width, video->pixels.height, video->bitrate / 1'000'000)
              : "none");
}

} // namespace

void LinkHandover::prepare(const std::optional<Bytes>& key, std::optional<PixelSize> videoCap) {
    // Without a token from the receiver nothing is stored, and while terms_ is empty isPossible()
    // rules out moves and recoveries alike.
    if (const auto& token = context_.snapshot.peer->handoverToken) terms_ = {Handover::secret(key, *token), videoCap};
}

bool LinkHandover::isPossible() const {
    return terms_ && context_.snapshot.isStreaming && !context_.isLeaving();
}

bool LinkHandover::canMove(LinkKind to) const {
    // A stream above the base rate may only be moved to Thunderbolt, as any other link would lower
    // its frame rate. Recovery has no such limit and accepts the lower rate.
    return isPossible() && !isMoving() &&
           (to == LinkKind::thunderbolt || context_.snapshot.config->frameRate <= HighRefresh::base);
}

bool LinkHandover::canRecover() const {
    // Once a planned move has outlived the old link, it is itself the recovery, and no second one
    // may start beside it.
    return isPossible() && !recovery_ && !(planned_ && planned_->outlivedOldLink);
}

bool LinkHandover::move(LinkKind to, std::function<void(HandoverOutcome)> done) {
    // On false, `done` is never called.
    if (!canMove(to)) return false;

    // The streamer asks on the old connection, behind its last frame, so that the receiver misses none.
    Handoff::Events events{.onReady = [this] { stream_.streamer()->beginSwitch(handoff()->connection()); },
                           .onDone = [this](Handoff::Result result) { plannedMoveEnded(std::move(result)); }};
    // Timing out through fail() takes the same way out as other failures, by plannedMoveEnded().
    const auto timedOut = [this] { handoff()->fail(Handoff::Failure::Kind::passing, "handover timed out"); };
    planned_ = PlannedMove{.handoff = std::make_unique<Handoff>(context_, to, *terms_, std::move(events)),
                           .done = std::move(done),
                           .deadline = context_.environment.main->after(plannedMoveTime, timedOut)};
    handoff()->plan(planningWait, [to](std::vector<Route>& routes) {
        // If no route of the wanted kind is left, the handoff fails with "no route" and the stream
        // stays where it is.
        std::erase_if(routes, [to](const Route& route) { return route.kind != to; });
    });
    return true;
}

void LinkHandover::plannedMoveEnded(Handoff::Result result) {
    // Taken out first, so that handoff() no longer finds this move, while the local keeps the
    // handoff alive until this function returns.
    const PlannedMove move = *std::exchange(planned_, std::nullopt);
    if (const auto* link = std::get_if<Handoff::NewLink>(&result)) {
        complete(*link, move.outlivedOldLink);
        if (!context_.hasEnded()) move.done(HandoverOutcome::switched);
        return;
    }
    // The handoff keeps its phase when it fails. Before the switch, the old link is still in use
    // and nothing was lost.
    if (!move.handoff->isSwitching()) return move.done(HandoverOutcome::stayed);

    const auto& failure = std::get<Handoff::Failure>(result);
    move.done(HandoverOutcome::lost);
    // With the old link gone there is nobody to say goodbye to, so the session ends at once;
    // otherwise stop() still says it.
    if (move.outlivedOldLink) return giveUp(failure);
    context_.session.stop(failure.reason, true);
}

void LinkHandover::mainConnectionClosed(const std::string& reason) {
    // The receiver closes the old connection as it switches, and that may be heard before its answer on the new one.
    if (isSwitching()) return;
    canRecover() ? linkLost(reason) : context_.session.finish(reason);
}

void LinkHandover::checkLinkActive() {
    const Route& route = *link_.route();
    const bool isDown = route.kind != LinkKind::loopback && canRecover() &&
                        context_.environment.network.isActive(route.interface) == false;
    // Only checks in a row count: on Wi-Fi, two inactive ones and an active one give 1, 2, 0, and
    // four more are needed. Other kinds are lost at the second.
    inactiveChecks_ = isDown ? inactiveChecks_ + 1 : 0;
    if (inactiveChecks_ < inactiveChecksUntilLost(route.kind)) return;

    inactiveChecks_ = 0;
    const std::string name = LinkLabel::name(route.kind);
    linkLost(L10n::t(name + " disconnected", name + " 연결이 끊겼습니다"));
}

void LinkHandover::linkLost(const std::string& reason) {
    // The route must stay readable after drop(), because the recovery is built from it and
    // recoveryEnded() reads its kind.
    const Route& lost = *link_.route();
    if (context_.options.cableEndsSession && lost.kind == LinkKind::thunderbolt) return context_.session.finish(reason);

    link_.drop(reason);
    stream_.streamer()->hold();
    stream_.releaseInput();
    if (isSwitching()) {
        planned_->outlivedOldLink = true;
        // The streamer's request went to the old connection and may never have arrived, so it is
        // made again on the new one.
        return handoff()->askForSwitchover();
    }

    // Copied before abandon() discards the planned move without telling its caller.
    const auto overtaken = planned_ ? planned_->done : nullptr;
    abandon(reason);
    recovery_ = std::make_unique<LinkRecovery>(context_, lost, *terms_,
                                               [this](Handoff::Result result) { recoveryEnded(std::move(result)); });
    logDetail("link lost (" + reason + "), resuming");
    if (overtaken) overtaken(HandoverOutcome::stayed);
    context_.setState(L10n::t("Link lost; continuing over another", "링크가 끊겨 다른 링크로 잇는 중"));
}

void LinkHandover::recoveryEnded(Handoff::Result result) {
    recovery_.reset();
    // Read before complete() replaces the route with the new one.
    const LinkKind lost = link_.route()->kind;
    const auto* link = std::get_if<Handoff::NewLink>(&result);
    if (link) complete(*link, true);
    // Reported before giveUp(), which ends the session.
    if (!context_.hasEnded()) events_.onRecovered(link != nullptr, lost);
    if (!link) giveUp(std::get<Handoff::Failure>(result));
}

void LinkHandover::giveUp(const Handoff::Failure& failure) {
    // Only a refusal is worded for the user; other reasons are already in the log and give way to
    // a general text.
    context_.session.finish(
        failure.kind == Handoff::Failure::Kind::refusal
            ? failure.reason
            : L10n::t("The link dropped and no other link took over", "링크가 끊겨 다른 링크로 잇지 못했습니다"));
}

void LinkHandover::complete(const Handoff::NewLink& link, bool afterLoss) {
    link_.replace(link.connection, link.route);
    link_.openCursorChannel(context_.snapshot.peer->channelToken);
    // After a loss the streamer is on hold and needs the new connection; in a planned switch
    // beginSwitch() has already given it.
    if (afterLoss)
        stream_.streamer()->adopt(link.connection, link.config, link.capacityGbps);
    else
        stream_.streamer()->completeSwitch(link.config, link.capacityGbps);
    // The next handoff starts from the size that this one settled on.
    terms_->videoCap = link.videoCap;

    SenderSnapshot& snapshot = context_.snapshot;
    snapshot.config = link.config;
    snapshot.missingLink.reset();
    snapshot.stats.capacityGbps = link.capacityGbps;
    snapshot.stats.videoBitrate = link.config.video ? std::optional(link.config.video->bitrate) : std::nullopt;
    // The new link's bit rate becomes the starting point, so the old link's lowered quality no
    // longer applies.
    snapshot.videoStartBitrate = snapshot.stats.videoBitrate;
    snapshot.qualityLowered = false;
    logDetail((afterLoss ? "resumed to " : "handed over to ") + describe(link));
    events_.onMoved();
}

void LinkHandover::leave(const Bye& bye) {
    // This detaches the connection, so the abandon() below cannot close it before the goodbye has
    // gone out.
    if (Handoff* current = handoff()) current->leave(bye);
    abandon(bye.reason);
}

void LinkHandover::abandon(const std::string& reason) {
    if (Handoff* current = handoff()) current->abandon(reason);
    planned_.reset();
    recovery_.reset();
}

Handoff* LinkHandover::handoff() {
    if (planned_) return planned_->handoff.get();
    return recovery_ ? &recovery_->handoff() : nullptr;
}

} // namespace lumivar::sender
