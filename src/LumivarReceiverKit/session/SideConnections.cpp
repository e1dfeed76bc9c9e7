/*
 * Decides what becomes of each connection that arrives beside the one carrying the session. A new
 * one starts unidentified and under a deadline; its first message gives it a role, and that role
 * decides how later messages are read. One that is turned away stays in the map as dismissed until
 * its close is reported. A connection leaves the map to carry the session either through
 * releaseTakeover, after a proven handover, or through an event, as a proven contender or a newer
 * pairing request. In the latter two cases the tokens change as well, before the event is raised.
 */
#include "LumivarReceiverKit/session/SideConnections.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/transport/Handover.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarReceiverKit/session/Disclosure.h"
#include "LumivarReceiverKit/session/Refusal.h"

#include <algorithm>

namespace lumivar::receiver {

namespace {

// Runs from the arrival of a connection. A handover challenge does not extend it, so request and
// proof must both fit into these three seconds; a contender gets the guard's proof timeout
// instead.
constexpr Duration timeToIdentify = 3s;
constexpr std::ptrdiff_t maxPendingHandovers = 4;

// Draws again on zero, the value of a default Tokens, so that a fresh token always differs from
// it.
std::uint32_t newChannelToken() {
    for (;;)
        if (const auto token = ChannelWire::decode(Pairing::nonce().slice(0, sizeof(std::uint32_t)))) return token;
}

// A payload that cannot be decoded counts as a wrong token. Its sender then gets the ordinary busy
// answer, where the exception would otherwise leave through handleMessage.
bool isToken(const Bytes& payload, std::uint32_t token) {
    try {
        return ChannelWire::decode(payload) == token;
    } catch (const FramingError&) {
        return false;
    }
}

bool belongsOnCursorChannel(MessageType type) {
    using enum MessageType;
    return type == cursorPos || type == cursorImage || type == audio || type == volume;
}

Bye connectedAgain() {
    return {.reason = L10n::t("The sender connected again", "송신기가 다시 연결했습니다"), .relink = true};
}

} // namespace

SideConnections::Tokens SideConnections::Tokens::fresh() {
    return {newChannelToken(), Pairing::nonce()};
}

SideConnections::SideConnections(SessionContext session, const PairingGuard& guard, LinkPolicy policy, Events events)
    : session_(session), guard_(guard), policy_(policy), events_(std::move(events)), tokens_(Tokens::fresh()) {}

SideConnections::~SideConnections() {
    closeIdentified("session released");
}

template <class Role>
SideConnections::Side* SideConnections::find() {
    // Returns the first match. That is enough for the cursor channel and the takeover, whose
    // earlier holder is closed before a new one takes the role; for pending handovers, of which
    // there may be several, callers only ask whether one exists.
    for (auto& [_, side] : sides_)
        if (std::holds_alternative<Role>(side.role)) return &side;
    return nullptr;
}

template <class Role>
std::ptrdiff_t SideConnections::count() const {
    return std::ranges::count_if(sides_,
                                 [](const auto& entry) { return std::holds_alternative<Role>(entry.second.role); });
}

void SideConnections::add(const ConnectionRef& connection) {
    // Entries of a std::map do not move, so references to this side, such as the one its deadline
    // captures, stay good while others are added or erased.
    Side& side = sides_[connection.get()];
    side.connection = connection;
    // The deadline keeps even an ended session around. A sender that comes back at the very moment of the end is then
    // told to connect again, where it would otherwise find its connection cut.
    side.deadline = session_.queues.after(timeToIdentify, [&side, session = session_.queues.retain()] {
        close(side, "no cursor channel token or handover proof");
    });
}

void SideConnections::handleMessage(Connection& connection, const IncomingMessage& message) {
    // The connection must have been added and not yet erased, or `at` throws. A dismissed side
    // matches none of the branches below.
    Side& side = sides_.at(&connection);
    if (std::holds_alternative<Unidentified>(side.role)) {
        identify(side, message);
    } else if (std::holds_alternative<CursorChannel>(side.role)) {
        if (belongsOnCursorChannel(message.type)) events_.onChannelMessage(message);
    } else if (const auto* handover = std::get_if<PendingHandover>(&side.role)) {
        if (message.type == MessageType::handoverProof) checkHandoverProof(side, *handover, message.payload);
    } else if (auto* takeover = std::get_if<Takeover>(&side.role)) {
        if (message.type == MessageType::probe) takeover->probe.handleProbe(message, connection, session_.queues.now());
        if (message.type == MessageType::switchover) events_.onSwitchover();
    } else if (std::holds_alternative<Contender>(side.role)) {
        if (message.type == MessageType::auth) checkContender(side, message.payload);
    }
}

void SideConnections::identify(Side& side, const Message& message) {
    // Contending comes before the check for an awaited proof. In the other order, a peer that is
    // still proving itself would keep out a sender that we know.
    if (message.type == MessageType::hello && contend(side, message.payload)) return;
    if (guard_.awaitingProof()) return close(side, "not accepted");
    if (session_.link.state() == ControlLink::State::ended) {
        if (message.type == MessageType::handover) return turnAway(side, noSessionToResume(), noSessionCloseReason);
        return turnAway(side, connectedAgain(), connectedAgain().reason);
    }
    switch (message.type) {
    case MessageType::cursorChannel: return openCursorChannel(side, message.payload);
    case MessageType::handover: return startHandover(side, message.payload);
    case MessageType::hello: return answerHello(side, message.payload);
    default: return answerBusy(side);
    }
}

// The token alone does not replace a channel that is open: a second connection showing it is told
// busy, unless releaseTakeover has allowed the change. That permission is used up by the next
// channel that opens.
void SideConnections::openCursorChannel(Side& side, const Bytes& payload) {
    Side* const current = find<CursorChannel>();
    if (!isToken(payload, tokens_.channel) || (current && !cursorReplaceable_)) return answerBusy(side);
    if (current) close(*current, "replaced");
    cursorReplaceable_ = false;
    side.role = CursorChannel{};
    side.deadline.cancel();
}

void SideConnections::startHandover(Side& side, const Bytes& payload) {
    const auto request = JSONWire::tryDecode<HandoverNonce>(payload);
    // This side is still unidentified and so not counted itself: with four pending the fifth is
    // refused. A place comes free when one of them proves itself, is turned away or closes.
    if (count<PendingHandover>() >= maxPendingHandovers || !request || request->nonce.size() != Pairing::nonceSize)
        return turnAway(side, "handover refused");

    const LinkAdmission admission = policy_.admission(Link::of(*side.connection));
    if (admission.verdict == LinkAdmission::Verdict::refused) return turnAway(side, admission.reason);
    // A link that asks for pairing can only take over a session that has a key, since that key
    // goes into the secret below.
    if (admission.verdict == LinkAdmission::Verdict::pairing && !guard_.sessionKey())
        return turnAway(side, L10n::t("This link needs pairing", "이 연결에는 페어링이 필요합니다"));

    const Bytes challenge = Pairing::nonce();
    // The secret is worked out now and kept with both nonces, so the proof is checked against the
    // key and token of this moment even if the session's tokens change meanwhile.
    side.role = PendingHandover{request->nonce, challenge, Handover::secret(guard_.sessionKey(), tokens_.handover)};
    side.connection->sendJSON(MessageType::handoverChallenge, HandoverNonce{challenge});
}

void SideConnections::checkHandoverProof(Side& side, const PendingHandover& handover, const Bytes& payload) {
    const auto proofOf = [&](Handover::Role role) {
        return Handover::proof(handover.secret, role, handover.senderNonce, handover.receiverNonce);
    };
    const auto proof = JSONWire::tryDecode<AuthProof>(payload);
    // Both sides' proofs cover the same secret and nonces and differ by role, so the role passed
    // here must be the sender's, and the one in the reply the receiver's.
    if (!proof || !Pairing::matches(proof->mac, proofOf(Handover::Role::sender)))
        return turnAway(side, {.reason = "handover proof did not match"}, "bad handover proof");

    if (Side* const earlier = find<Takeover>()) close(*earlier, "replaced");
    // `handover` refers into side.role, and the receiver's proof is made from it. The reply must
    // therefore be built before the next line replaces the role.
    side.connection->sendJSON(MessageType::handoverOK, AuthProof{proofOf(Handover::Role::receiver)});
    side.role = Takeover{LinkProbe(session_.queues.now())};
    side.deadline.cancel();
}

// Only the sender that holds the session, or one on the cable, may end it. A stranger cannot say who it is, so one
// on a link that asks for a key must prove the key of the sender that it claims to be.
void SideConnections::answerHello(Side& side, const Bytes& payload) {
    // While a handover is pending or proven, the session is kept even if the sender has gone
    // silent on the old link.
    const bool handingOver = find<PendingHandover>() || find<Takeover>();
    if (handingOver || !events_.isStale()) return answerBusy(side);
    const Link link = Link::of(*side.connection);
    if (link.isPrivate()) return supersede(side);

    const auto hello = JSONWire::tryDecode<Hello>(payload);
    const auto peer = events_.peerID();
    if (!hello || !peer || hello->senderID != peer) return answerBusy(side);
    // A proof is asked for if the session was keyed or if the link's policy requires one. When
    // neither holds, the matching identity is enough.
    if (!events_.isKeyed() && !policy_.requiresProof(link)) return supersede(side);
    auto claim = guard_.claimOf(*hello);
    if (!claim) return answerBusy(side);
    askForKey(side, std::move(*claim), /*returning=*/true);
}

void SideConnections::supersede(Side& side) {
    const Bye bye = connectedAgain();
    turnAway(side, bye, bye.reason);
    events_.onSuperseded(bye);
}

// While nobody is admitted, neither a stranger who asks for a code, nor one that never says hello, may keep out a
// sender that we know, nor a newer request to pair. Only a peer that keeps asking gives way to one that asks less.
bool SideConnections::contend(Side& side, const Bytes& payload) {
    const auto hello = JSONWire::tryDecode<Hello>(payload);
    // False hands the hello back to identify for its ordinary answers. True means that it has been
    // dealt with here, even if the answer was busy.
    if (!hello || hello->protocolVersion != LumivarProtocol::version || !events_.isVacant()) return false;
    if (policy_.admission(Link::of(*side.connection)).verdict == LinkAdmission::Verdict::refused) return false;
    // A claimed key is looked at before the cable check below, so a sender that we know may
    // contend even while the unadmitted peer is on the cable.
    if (auto claim = guard_.claimOf(*hello)) {
        askForKey(side, std::move(*claim), /*returning=*/false);
        return true;
    }
    // Nobody but the sender can be on the cable, so whatever it does there is its own.
    if (Link::of(session_.link.connection()).isPrivate()) return false;
    // Pairing refuses one without them before it is counted, so it would come first however often it came.
    if (!hello->senderID || !hello->nonce) return false;
    const auto addressOf = [](const Connection& connection) { return connection.peerAddress().value_or(""); };
    if (!guard_.yieldsTo(addressOf(*side.connection), addressOf(session_.link.connection()))) {
        answerBusy(side);
        return true;
    }
    // Erasing the entry destroys `side`, so the connection is copied out first.
    const ConnectionRef connection = side.connection;
    side.deadline.cancel();
    sides_.erase(connection.get());
    // The peer that is giving way may have been handed the old tokens. They are replaced before
    // the event, whose handler needs the new ones for the session.
    tokens_ = Tokens::fresh();
    events_.onNewerRequest(connection, *hello);
    return true;
}

void SideConnections::askForKey(Side& side, PairingGuard::KeyClaim claim, bool returning) {
    const Tokens tokens = Tokens::fresh();
    Welcome welcome = events_.welcomeFor(claim.hello, tokens);
    // The welcome and the challenge are both made from the claim, so they come before it is moved
    // into the role.
    welcome.auth = PairingGuard::challenge(claim);
    side.role = Contender{std::move(claim), tokens, returning};
    // Takes the place of the deadline set on arrival. Unlike that one it does not keep the session
    // alive, and does nothing once the session is gone.
    side.deadline = session_.queues.after(
        guard_.proofTimeout(), [&side] { turnAway(side, L10n::t("Pairing timed out", "페어링 시간이 지났습니다")); });
    side.connection->sendJSON(MessageType::welcome, disclosed(std::move(welcome), Link::of(*side.connection)));
}

void SideConnections::checkContender(Side& side, const Bytes& payload) {
    // A copy, because turning the side away or erasing it destroys the role that this comes from.
    const Contender contender = std::get<Contender>(side.role);
    PairingGuard::Proof proof = guard_.check(contender.claim, payload);
    if (std::holds_alternative<PairingGuard::Mismatch>(proof)) {
        const std::string reason = PairingGuard::mismatchReason();
        return turnAway(side, {.reason = reason, .repair = true}, reason);
    }
    auto* key = std::get_if<Bytes>(&proof);
    // Neither a mismatch nor a key: the role and the running deadline stay as they are, so a later
    // auth message is checked again.
    if (!key) return;
    if (contender.returning) {
        // Time has passed since the challenge. The sender may have spoken again or begun a
        // handover, so the conditions of answerHello are tested once more.
        const bool handingOver = find<PendingHandover>() || find<Takeover>();
        return handingOver || !events_.isStale() ? answerBusy(side) : supersede(side);
    }
    // Somebody may have been admitted while this proof was under way, and then keeps the session.
    if (!events_.isVacant()) return answerBusy(side);
    const ConnectionRef connection = side.connection;
    sides_.erase(connection.get());
    // The contender's welcome already carried these tokens, so they must become the session's, or
    // its cursor channel would be refused.
    tokens_ = contender.tokens;
    events_.onContenderProven(connection, contender.claim, std::move(*key));
}

ConnectionRef SideConnections::releaseTakeover() {
    Side* const side = find<Takeover>();
    if (!side || side->connection->isClosed()) return nullptr;
    const ConnectionRef connection = side->connection;
    sides_.erase(connection.get());
    // The tokens stay the same across a switchover. The old cursor channel may still be open, so
    // the sender's new one needs this permission to replace it.
    cursorReplaceable_ = true;
    return connection;
}

void SideConnections::closeIdentified(const std::string& reason) {
    for (auto& [_, side] : sides_) {
        if (!std::holds_alternative<Unidentified>(side.role) && !std::holds_alternative<Dismissed>(side.role))
            close(side, reason);
    }
}

void SideConnections::close(Side& side, const std::string& reason) {
    // The role changes before the connection is closed, so a message handled after this point
    // finds a dismissed side. No bye is sent here, in contrast to turnAway.
    side.role = Dismissed{};
    side.deadline.cancel();
    side.connection->close(reason);
}

void SideConnections::turnAway(Side& side, const Bye& bye, const std::string& closeReason) {
    side.role = Dismissed{};
    side.deadline.cancel();
    dismiss(*side.connection, bye, closeReason);
}

// A wrong token, an identity that does not match and a session in use all get this same answer, so
// the peer cannot tell which it was.
void SideConnections::answerBusy(Side& side) {
    turnAway(side, {.reason = busyReason}, busyCloseReason);
}

} // namespace lumivar::receiver
