/*
 * Takes one sender from its hello to admission, with `step_` holding how far it has come. `greet`
 * admits at once where proof is neither required nor offered, and otherwise sends a challenge: a
 * stored key is proved through `handleAuth`, while a sender without one, or asking for a new one,
 * goes through a code and `handlePair`. Each challenge sets a deadline that leaves the link when
 * it passes. Both roads end in `admit`, and an answer that does not fit the current step is
 * ignored.
 */
#include "LumivarReceiverKit/session/PairingGuard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/session/Disclosure.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "Platform/crypto/Crypto.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

/// The key of this attempt, provided that the sender's confirmation was made with the code.
std::optional<Bytes> confirmedKey(const PairConfirm& confirm, const Pairing::PrivateKey& own, const std::string& code,
                                  const Pairing::Transcript& transcript) {
    try {
        const Bytes shared = Pairing::sessionKey(own, confirm.publicKey, transcript);
        if (Pairing::matches(confirm.mac, Pairing::confirm(shared, code, transcript))) return shared;
    } catch (const platform::CryptoError&) {
        // An unusable public key costs a try, as a wrong code does.
    }
    return std::nullopt;
}

} // namespace

std::string PairingGuard::mismatchReason() {
    return L10n::t("The pairing no longer matches; connect again to pair",
                   "페어링이 더 이상 맞지 않습니다. 다시 연결해 페어링하세요");
}

PairingGuard::PairingGuard(SessionContext session, ReceiverAuth auth, std::string receiverName,
                           std::function<void(const Hello&)> onAdmitted)
    : session_(session), auth_(std::move(auth)), receiverName_(std::move(receiverName)),
      onAdmitted_(std::move(onAdmitted)) {}

bool PairingGuard::awaitingProof() const {
    // Before the hello the setting decides. Afterwards every step short of `Admitted` counts, even
    // where no proof is required but the sender offered a key or asked for a new one.
    return expectsHello() ? auth_.required : !std::holds_alternative<Admitted>(step_);
}

void PairingGuard::greet(const Hello& hello, Welcome welcome) {
    const bool claimsKey = hello.paired == true;
    const bool wantsNewKey = hello.repair == true;
    Connection& connection = session_.link.connection();
    if (!auth_.required && !claimsKey && !wantsNewKey) {
        connection.sendJSON(MessageType::welcome, disclosed(std::move(welcome), Link::of(connection)));
        return admit(hello, std::nullopt);
    }
    // Both go into the transcript over which the proofs of either road are computed.
    if (!hello.senderID || !hello.nonce) return session_.link.refuse("pairing needs the sender's identity");

    if (auto claim = claimOf(hello)) {
        welcome.auth = challenge(*claim);
        step_ = AwaitingKey{std::move(*claim)};
        giveUpAfter(auth_.proofTimeout, {.reason = timedOut()});
    } else {
        // The lock concerns codes only: a sender with a stored key has taken the branch above and
        // can still prove it.
        if (refuseIfLocked()) return;
        welcome.auth = askForCode(hello, {*hello.senderID, auth_.receiverID, *hello.nonce, Pairing::nonce()});
    }
    auth_.limiter.noteRequest(connection.peerAddress().value_or(""), session_.queues.now());
    connection.sendJSON(MessageType::welcome, disclosed(std::move(welcome), Link::of(connection)));
}

std::optional<PairingGuard::KeyClaim> PairingGuard::claimOf(const Hello& hello) const {
    if (hello.paired != true || hello.repair == true || !hello.senderID || !hello.nonce) return std::nullopt;
    // A sender that claims a key not held here is no error: without a claim, `greet` falls back to
    // the code.
    if (!auth_.store.key(*hello.senderID)) return std::nullopt;
    return KeyClaim{hello, {*hello.senderID, auth_.receiverID, *hello.nonce, Pairing::nonce()}};
}

AuthChallenge PairingGuard::challenge(const KeyClaim& claim) {
    return {.mode = AuthChallenge::Mode::paired, .nonce = claim.transcript.receiverNonce};
}

// The key is looked up again, since it may have been forgotten while the sender was thinking.
PairingGuard::Proof PairingGuard::check(const KeyClaim& claim, const Bytes& payload) const {
    const auto proof = JSONWire::tryDecode<AuthProof>(payload);
    auto key = proof ? auth_.store.key(claim.transcript.senderID) : std::nullopt;
    // An unreadable proof and a forgotten key give the same empty result, distinct from
    // `Mismatch`, which `handleAuth` answers with a refusal.
    if (!key) return {};
    if (!Pairing::matches(proof->mac, Pairing::proof(*key, Pairing::Role::sender, claim.transcript))) return Mismatch{};
    return std::move(*key);
}

AuthProof PairingGuard::answer(const KeyClaim& claim, const Bytes& key) {
    // Made for the receiver's role, where `check` expects the sender's, so that it is not the
    // sender's own proof sent back.
    return {Pairing::proof(key, Pairing::Role::receiver, claim.transcript)};
}

void PairingGuard::admitInstead(const KeyClaim& claim, Bytes key) {
    abandon();
    admit(claim.hello, std::move(key));
}

AuthChallenge PairingGuard::askForCode(const Hello& hello, Pairing::Transcript transcript) {
    const auto key = Pairing::newKey();
    const std::string code = Pairing::code();
    // Filled in before the transcript is stored, because `handlePair` must compute the
    // confirmation over the same key that the challenge sends.
    transcript.receiverKey = key.publicKey();
    step_ = AwaitingCode{hello, transcript, key, code};
    session_.queues.postToMain([this, code, sender = hello.name] { auth_.onCode(code, sender); });
    // A code that nobody typed in time is no guess, and the sender may ask for a fresh one at once.
    giveUpAfter(auth_.codeTimeout, {.reason = timedOut(), .relink = true});
    return {.mode = AuthChallenge::Mode::pair, .nonce = transcript.receiverNonce, .publicKey = transcript.receiverKey};
}

std::string PairingGuard::timedOut() {
    return L10n::t("Pairing timed out", "페어링 시간이 지났습니다");
}

void PairingGuard::giveUpAfter(Duration timeout, Bye bye) {
    deadline_ = session_.queues.after(timeout, [this, bye = std::move(bye)] { session_.link.leave(bye); });
}

void PairingGuard::handleAuth(const Bytes& payload) {
    const auto* step = std::get_if<AwaitingKey>(&step_);
    if (!step) return;
    const Proof proof = check(step->claim, payload);
    if (std::holds_alternative<Mismatch>(proof)) return session_.link.refuse(mismatchReason(), true);
    const auto* key = std::get_if<Bytes>(&proof);
    // The message is dropped without an answer; the step stays as it is and the deadline runs on.
    if (!key) return;
    session_.link.connection().sendJSON(MessageType::authOK, answer(step->claim, *key));
    admit(step->claim.hello, *key);
}

void PairingGuard::handlePair(const Bytes& payload) {
    auto* step = std::get_if<AwaitingCode>(&step_);
    if (!step) return;
    const auto confirm = JSONWire::tryDecode<PairConfirm>(payload);
    if (!confirm) return;
    if (refuseIfLocked()) return;

    // Changed in a copy, so that a wrong try leaves the stored transcript as it was for the next
    // one.
    auto transcript = step->transcript;
    transcript.senderKey = confirm->publicKey;
    const auto shared = confirmedKey(*confirm, step->key, step->code, transcript);
    if (!shared) return rejectCode();

    // Must come while `step_` is still `AwaitingCode`, from which `hideCode` takes the sender's
    // name; `admit` replaces it.
    hideCode();
    auth_.limiter.reset();
    const Bytes key = Pairing::pairingKey(*shared, step->code, transcript);
    // Saved before the sender hears `paired`, so that it is not told of a pairing that this side
    // failed to keep.
    if (!auth_.store.save(key, transcript.senderID, step->hello.name)) {
        return session_.link.refuse(
            L10n::t(receiverName_ + " could not keep the pairing", receiverName_ + "에 페어링을 저장하지 못했습니다"));
    }
    session_.link.connection().sendJSON(MessageType::paired, AuthProof{Pairing::pairedProof(*shared, transcript)});
    admit(step->hello, key);
}

void PairingGuard::rejectCode() {
    if (const auto lock = auth_.limiter.fail(session_.queues.now())) {
        receiverLog(fmt::format("Pairing locked for {} min after too many wrong codes; Allow Pairing Again in the "
                                "menu lifts the lock",
                                std::chrono::duration_cast<std::chrono::minutes>(*lock).count()));
    }
    // The failure that brings the lock ends in a refusal, an earlier one in `pairWrong`. The
    // latter leaves step and deadline alone, so the sender may try the same code again within the
    // time that remains.
    if (!refuseIfLocked()) session_.link.connection().send({.type = MessageType::pairWrong});
}

bool PairingGuard::refuseIfLocked() {
    if (!auth_.limiter.locked(session_.queues.now())) return false;
    session_.link.refuse(L10n::t("Too many wrong codes on " + receiverName_ + "; try again in a few minutes",
                                 receiverName_ + "에서 코드가 너무 여러 번 틀렸습니다. 몇 분 뒤에 다시 시도하세요"));
    return true;
}

void PairingGuard::abandon() {
    hideCode();
}

void PairingGuard::restart() {
    // First, since `hideCode` does nothing once `step_` has changed.
    abandon();
    step_ = AwaitingHello{};
    // Otherwise the timeout of the old attempt would end the link under the new one.
    deadline_.cancel();
}

bool PairingGuard::challenged() const {
    return std::holds_alternative<AwaitingKey>(step_) || std::holds_alternative<AwaitingCode>(step_);
}

bool PairingGuard::yieldsTo(const std::string& newcomer, const std::string& holder) const {
    // The limiter chooses between the two only while a challenge is out.
    return !challenged() || auth_.limiter.comesFirst(newcomer, holder, session_.queues.now());
}

void PairingGuard::hideCode() {
    if (const auto* step = std::get_if<AwaitingCode>(&step_))
        session_.queues.postToMain([this, sender = step->hello.name] { auth_.onCode(std::nullopt, sender); });
}

// Takes the hello by value: callers pass the one inside `step_`, which the first assignment
// destroys. The key is empty for a sender admitted without proof.
void PairingGuard::admit(Hello hello, std::optional<Bytes> key) {
    step_ = Admitted{};
    sessionKey_ = std::move(key);
    deadline_.cancel();
    onAdmitted_(hello);
}

} // namespace lumivar::receiver
