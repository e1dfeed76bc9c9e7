/*
 * Decides what becomes of a new connection: it is closed, offered to the running session, refused,
 * or given a session of its own, which the host then runs. Each session gets its pairing rules
 * from `authFor`, and the codes it reports come back to `showCode`, which shows or hides the code
 * window. The two pairing limiters outlive the sessions, so a lock carries over from one to the
 * next until it ends or `allowPairing` lifts it.
 */
#include "LumivarReceiverKit/app/ConnectionAdmission.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarReceiverKit/session/ReceiverSession.h"
#include "LumivarReceiverKit/session/Refusal.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/window/ReceiverScreen.h"
#include "LumivarReceiverKit/window/Screens.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

void closeAsOffTheCable(Connection& connection, LinkKind kind) {
    std::string label = LinkLabel::name(kind);
    // The link's name alone would read as if the cable rule had been met, so the log also names
    // the peer's interface.
    if (kind == LinkKind::thunderbolt)
        label += fmt::format(", its sender not on the cable ({})", connection.peerInterfaceName().value_or("unknown"));
    receiverLog(fmt::format("Closed a connection over {}: {}", label, LinkPolicy::cableOnlyReason));
    connection.close(LinkPolicy::cableOnlyReason);
}

} // namespace

ConnectionAdmission::ConnectionAdmission(const ReceiverServices& services, ReceiverModel& model, ReceiverScreen* screen,
                                         SessionHost& host)
    : services_(services), model_(model), screen_(screen), host_(host),
      sessionQueue_(std::make_shared<SerialQueue>("lumivar.session")) {}

void ConnectionAdmission::acceptConnection(const ConnectionRef& connection) {
    const Link link = Link::of(*connection);
    const LinkPolicy policy = model_.settings.linkPolicy();
    // Checked before the running session is looked at, so a connection that breaks the cable rule
    // cannot become a channel either.
    if (policy.breaksCableRule(link)) return closeAsOffTheCable(*connection, link.kind);
    // While a session runs, it alone deals with newcomers; the screen and admission checks below
    // apply only to a first connection.
    if (const auto& running = host_.session()) return running->offerChannel(connection);
    // Below this check `screen_` is not null, which the session's `display` needs.
    if (!screen_)
        return refuse(*connection, L10n::t("Receiver display is unavailable", "수신기 화면을 사용할 수 없습니다"));
    if (const auto admission = policy.admission(link); admission.verdict == LinkAdmission::Verdict::refused)
        return refuse(*connection, admission.reason);

    const auto session = std::make_shared<ReceiverSession>(ReceiverSession::Setup{
        .connection = connection,
        .hardware = model_.profile.currentWelcome(),
        .display = *screen_,
        .auth = authFor(link, policy),
        .policy = policy,
        .network = services_.network,
        .devices = services_.devices,
        .sessionQueue = sessionQueue_,
        .mainQueue = services_.screen.main,
    });
    // By then the session that gave way has ended, and the newcomer begins one of its own.
    session->onGiveWay = lifetime_.guard([this](const ConnectionRef& newcomer) { acceptConnection(newcomer); });
    host_.run(session, link.kind);
}

bool ConnectionAdmission::pairingLocked() const {
    // Both limiters are asked with the session queue's time, read once so that they judge the same
    // instant.
    const Instant now = sessionQueue_->now();
    return pairingLimiter_.locked(now) || cablePairingLimiter_.locked(now);
}

void ConnectionAdmission::allowPairing() {
    pairingLimiter_.lift();
    cablePairingLimiter_.lift();
    receiverLog("Pairing allowed again from the menu");
}

// Private links count against the cable limiter, all others against the network one. The session
// gets the member itself or a copy as `ReceiverAuth` declares it; the choice is made anew for each
// session.
ReceiverAuth ConnectionAdmission::authFor(Link link, const LinkPolicy& policy) {
    return {
        .receiverID = model_.settings.deviceID(),
        .required = policy.requiresProof(link),
        .store = services_.pairings,
        .limiter = link.isPrivate() ? cablePairingLimiter_ : pairingLimiter_,
        .onCode = lifetime_.guard(std::bind_front(&ConnectionAdmission::showCode, this)),
    };
}

void ConnectionAdmission::showCode(const std::optional<std::string>& code, const std::string& sender) {
    // No code means that there is nothing left to show, so the state line stays as it is.
    if (!code) return codeWindow_.hide();
    model_.status.setStateLine({"Pairing with " + sender, sender + "와(과) 페어링 중"});
    // `screen_` can be used unchecked: codes come only from sessions, and none is made without a
    // screen.
    codeWindow_.show(*code, sender, Screens::find(services_.screen.displays, screen_->display()));
}

} // namespace lumivar::receiver
