/*
 * Runs one attempt at a replacement connection as a chain of callbacks. Routes are dialled one at
 * a time; the first that connects goes through nonce, proof, measurement and configuration, and
 * the owner is then told to request the switch. The phase decides which incoming messages count.
 * An attempt that is not abandoned ends in onDone, with the new link or a failure, and detach()
 * silences whatever is still pending.
 */
#include "LumivarSenderKit/session/handover/Handoff.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/transport/Handover.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/LinkProbe.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "LumivarSenderKit/session/stream/VideoEncoderCheck.h"

#include <fmt/core.h>

#include <cerrno>

namespace lumivar::sender {
namespace {

/// A software codec can take longer to check than a move may last. One that slow gets the smallest box anyway.
constexpr Duration encoderCheckPatience = 2s;

} // namespace

Handoff::Handoff(SessionContext& context, LinkKind kind, Terms terms, Events events)
    : context_(context), terms_(std::move(terms)), events_(std::move(events)), dialer_(context) {
    link_.route.kind = kind;
}

void Handoff::plan(Duration wait, std::function<void(std::vector<Route>&)> choose) {
    auto planned = [this, choose = std::move(choose)](std::vector<Route> routes) {
        choose(routes);
        untried_ = std::move(routes);
        tryNextRoute();
    };
    // Two guards apply: onMain() brings the answer to the main queue and drops it once the session
    // has ended, and lifetime_ drops it once this attempt has been detached.
    context_.environment.planner.routes(context_.target, wait, context_.onMain(lifetime_.guard(std::move(planned))));
}

void Handoff::continueWith(std::vector<Route> routes) {
    untried_ = std::move(routes);
    // False survives the && in tryNextRoute(), so running out of these routes is a passing failure
    // even if each of them is refused.
    allRefused_ = false;
    tryNextRoute();
}

void Handoff::tryNextRoute() {
    // With no routes at all, allRefused_ is still empty, which counts as passing.
    if (untried_.empty())
        return fail(allRefused_ == true ? Failure::Kind::lasting : Failure::Kind::passing,
                    lastError_.value_or("no route"));

    // Copied, because the erase would leave a reference to the front element dangling.
    const Route route = untried_.front();
    untried_.erase(untried_.begin());
    dialer_.dial(route, [this, route](ConnectResult result) {
        if (auto* connection = std::get_if<ConnectionRef>(&result)) return connected(std::move(*connection), route);
        const auto& error = std::get<TransportError>(result);
        lastError_ = fmt::format("{} {}: {}", route.interface, route.address, error.what());
        // A refusal followed by a timeout gives true, then false, so the failure is passing; two
        // refusals leave true, and it is lasting.
        allRefused_ = allRefused_.value_or(true) && error.errorNumber() == ECONNREFUSED;
        tryNextRoute();
    });
}

void Handoff::connected(ConnectionRef connection, const Route& route) {
    link_.connection = connection;
    link_.route = route;
    phase_ = Phase::awaitingChallenge;
    // The handlers are in place before start(), so that no early message or closing is missed.
    connection->onMessage = lifetime_.guard([this](const Message& message) { handle(message); });
    connection->onClose = lifetime_.guard([this](const std::string& reason) { fail(Failure::Kind::passing, reason); });
    connection->start(context_.environment.main);
    connection->sendJSON(MessageType::handover, HandoverNonce{nonce_});
    events_.onConnected();
}

void Handoff::handle(const Message& message) {
    switch (message.type) {
    case MessageType::handoverChallenge:
        if (phase_ == Phase::awaitingChallenge) challenged(message.payload);
        break;
    case MessageType::handoverOK:
        // A repeated OK is ignored once the proof has been accepted, but one that arrives before
        // the challenge was answered fails in checkProof().
        if (!isProven()) checkProof(message.payload);
        break;
    case MessageType::probeResult:
        if (phase_ != Phase::measuring) break;
        if (const auto result = JSONWire::tryDecode<ProbeResult>(message.payload)) measured(result->gbps());
        break;
    case MessageType::switchover:
        if (isSwitching()) {
            // Copied before detach() empties link_.connection. The detaching also keeps the
            // destructor from closing the connection that was just won.
            NewLink link = link_;
            detach();
            // The callback is copied to the stack because running it may destroy this object; no
            // member may be touched after the call.
            const auto done = events_.onDone;
            done(std::move(link));
        }
        break;
    case MessageType::bye: {
        const auto bye = JSONWire::tryDecode<Bye>(message.payload);
        fail(Failure::Kind::refusal, bye ? bye->reason : "handover refused");
        break;
    }
    default: break;
    }
}

void Handoff::challenged(const Bytes& payload) {
    const auto challenge = JSONWire::tryDecode<HandoverNonce>(payload);
    if (!challenge || challenge->nonce.size() != Pairing::nonceSize)
        return fail(Failure::Kind::lasting, "bad handover challenge");
    // Kept for checkProof(): both proofs are computed from the secret and the same two nonces, and
    // differ in the role.
    receiverNonce_ = challenge->nonce;
    phase_ = Phase::awaitingProof;
    link_.connection->sendJSON(
        MessageType::handoverProof,
        AuthProof{Handover::proof(terms_.secret, Handover::Role::sender, nonce_, receiverNonce_)});
}

void Handoff::checkProof(const Bytes& payload) {
    const auto proof = JSONWire::tryDecode<AuthProof>(payload);
    if (phase_ != Phase::awaitingProof || !proof ||
        !Pairing::matches(proof->mac, Handover::proof(terms_.secret, Handover::Role::receiver, nonce_, receiverNonce_)))
        return fail(Failure::Kind::lasting,
                    L10n::t("The receiver's handover proof did not match", "수신기의 링크 전환 증명이 맞지 않습니다"));
    phase_ = Phase::measuring;
    // The outcome comes back as a probeResult message, which handle() accepts only in the
    // measuring phase.
    startLinkProbe(link_.connection, context_.environment.background);
}

void Handoff::measured(double capacityGbps) {
    phase_ = Phase::configuring;
    link_.capacityGbps = capacityGbps;
    const StreamConfig first = configuration(terms_.videoCap);
    if (!first.video) return beginSwitch(terms_.videoCap);

    // A running video encoder would spoil the measurement, and be slowed by it.
    if (context_.snapshot.config->video) {
        // While video is already running, a remembered benchmark picks the size, and without one
        // the current cap stays.
        const auto known = context_.environment.memory.encoderBenchmarks->recall(*first.video, first.frameRate);
        return beginSwitch(known ? known : terms_.videoCap);
    }
    // Both the encoder check and the timeout call this, and the first one wins. If the check needs
    // three seconds, the smallest box is chosen after two and the late result is ignored.
    const auto settle = lifetime_.guard([this](PixelSize cap) {
        if (!isSwitching()) beginSwitch(cap);
    });
    const PixelSize smallest = PathPolicy::videoBoxes(first.video->bitrate, first.video->codec, first.frameRate).back();
    checkVideoEncoder(context_, first, settle);
    context_.after(encoderCheckPatience, std::bind_front(settle, smallest));
}

StreamConfig Handoff::configuration(std::optional<PixelSize> videoCap) const {
    StreamConfig config = *context_.snapshot.config;
    // Links other than Thunderbolt are held to the base rate; a stream that is already slower
    // keeps its own.
    if (link_.route.kind != LinkKind::thunderbolt) config.frameRate = std::min(config.frameRate, HighRefresh::base);
    return PathPolicy::relink(config, link_.route.kind, link_.capacityGbps, *context_.snapshot.peer, videoCap);
}

void Handoff::beginSwitch(std::optional<PixelSize> videoCap) {
    link_.config = configuration(videoCap);
    link_.videoCap = videoCap;
    // Set before onReady(), because a switchover message is only honoured in this phase.
    phase_ = Phase::switching;
    events_.onReady();
}

void Handoff::askForSwitchover() {
    link_.connection->send({.type = MessageType::switchover});
}

// The phase stays as it was, since LinkHandover asks isSwitching() afterwards to learn how far the
// attempt got. Logging comes before onDone, which may destroy this object.
void Handoff::fail(Failure::Kind kind, const std::string& reason) {
    abandon(reason);
    logDetail(fmt::format("handover to {} failed: {}", rawValue(link_.route.kind), reason));
    const auto done = events_.onDone;
    done(Failure{kind, reason});
}

void Handoff::abandon(const std::string& reason) {
    // A second call finds no connection and closes nothing, so the destructor may follow any other
    // ending.
    if (const auto connection = detach()) connection->close(reason);
}

void Handoff::leave(const Bye& bye) {
    if (!isSwitching()) return abandon(bye.reason);
    const auto connection = detach();
    connection->sendJSON(MessageType::bye, bye);
    connection->closeAfterFlush(bye.reason);
}

ConnectionRef Handoff::detach() {
    // Renewing the lifetime disarms every callback guarded so far, including the connection's
    // handlers, so closing it later does not report a failure.
    lifetime_.renew();
    dialer_.cancel();
    return std::exchange(link_.connection, nullptr);
}

} // namespace lumivar::sender
