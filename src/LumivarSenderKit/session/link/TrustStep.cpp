/*
 * Carries the session from the receiver's welcome to admission or to a stop. `state_` names what
 * is being waited for. welcomed() picks one of three paths: proof of a stored key, pairing by a
 * typed code, or a judgement without proof. authOK(), paired() and pairWrong() then act on the
 * receiver's answers. The key store is read and written in the background, with the results
 * handled in follow-up callbacks. recall() has to finish before introduce(), which passes its
 * result on.
 */
#include "LumivarSenderKit/session/link/TrustStep.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/transport/PairingStoring.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/crypto/Crypto.h"

#include <fmt/core.h>

#include <algorithm>

namespace lumivar::sender {
namespace {

/// The name counts too: an impostor may borrow the name of a paired receiver and announce any identity with it.
bool hasPairedWith(PairingStoring& pairings, const DiscoveredReceiver& receiver) {
    // An empty device ID skips the key lookup, so only the name can still match.
    if (!receiver.deviceID.empty() && pairings.key(receiver.deviceID)) return true;
    return std::ranges::any_of(pairings.pairs(), [&](const PairedPeer& peer) { return peer.name == receiver.name; });
}

// A payload that does not decode counts as a failed proof, just like one whose MAC differs.
bool carriesProof(const Bytes& payload, const Bytes& expected) {
    const auto proof = JSONWire::tryDecode<AuthProof>(payload);
    return proof && Pairing::matches(proof->mac, expected);
}

} // namespace

TrustStep::TrustStep(SessionContext& context, SessionLink& link, OnAdmitted onAdmitted)
    : context_(context), link_(link), onAdmitted_(std::move(onAdmitted)) {}

// The background part works on its own captures and leaves this object alone. `done` runs after
// `pairedBefore_` is set, so a hello built from there carries the right answer.
void TrustStep::recall(std::function<void()> done) {
    context_.inBackground([pairings = context_.environment.pairings,
                           target = context_.target] { return hasPairedWith(*pairings, target); },
                          [this, done = std::move(done)](bool pairedBefore) {
                              pairedBefore_ = pairedBefore;
                              done();
                          });
}

void TrustStep::introduce(Hello& hello) const {
    hello.senderID = context_.options.senderID;
    hello.nonce = nonce_;
    hello.paired = pairedBefore_;
    // The ID enters this set in proveKey() or repairRequested() and leaves it in keep(), once a
    // new key is saved. Until then each hello to this receiver asks for repair.
    if (context_.environment.memory.repairIDs.contains(context_.target.deviceID)) hello.repair = true;
}

void TrustStep::welcomed(const Welcome& welcome) {
    // Once a path is chosen, a further welcome is ignored. Otherwise it could swap the identity
    // and nonce under a proof already under way.
    if (!std::holds_alternative<AwaitingWelcome>(state_)) return;
    welcome_ = welcome;

    // The key is looked up even without a challenge, because a receiver that we know must not get
    // in without proving itself.
    if (!welcome.auth) return lookUpKey(&TrustStep::judgeUnchallenged);
    // Both remaining paths dereference `receiverID` later on, to look up, save or repair the key,
    // so they must not start without it.
    if (!welcome.receiverID) return refuse("The receiver sent no identity", "수신기가 식별 정보를 보내지 않았습니다");
    if (welcome.auth->mode == AuthChallenge::Mode::paired) return lookUpKey(&TrustStep::proveKey);
    context_.snapshot.pairing = welcome.name;
    awaitCode();
}

// `then` decides what the result means. An authOK() or paired() that arrives during the lookup
// finds another state than its own and is refused.
void TrustStep::lookUpKey(void (TrustStep::*then)(std::optional<Bytes>)) {
    state_ = AwaitingKeyStore{};
    context_.inBackground([pairings = context_.environment.pairings,
                           id = welcome_.receiverID] { return id ? pairings->key(*id) : std::nullopt; },
                          [this, then](std::optional<Bytes> key) {
                              if (!context_.isStopping()) (this->*then)(std::move(key));
                          });
}

// Two traces of an earlier pairing count here: what recall() found for the intended target, and a
// key under the identity that the welcome announced. The two identities may differ, so either
// trace is enough to refuse.
void TrustStep::judgeUnchallenged(std::optional<Bytes> key) {
    const std::string& name = welcome_.name;
    if (pairedBefore_ || key)
        return refuse("No pairing proof came from " + name, name + "에서 페어링 증명이 오지 않았습니다");
    // With the cable-only setting, the interface verified at connecting decides, not the planned
    // route.
    if (context_.environment.planner.cableOnly() && !trustedWithoutKey(link_.verifiedKind()))
        return refuse("No pairing proof came from " + name + ", and this is not the Thunderbolt cable",
                      name + "에서 페어링 증명이 오지 않았고 Thunderbolt 케이블 연결이 아닙니다");
    admit(std::nullopt, "open, no pairing");
}

void TrustStep::proveKey(std::optional<Bytes> key) {
    if (!key) {
        // The receiver still holds its half: without this, it would ask for the lost key on every try, for good.
        context_.environment.memory.repairIDs.insert(*welcome_.receiverID);
        // Set ahead of refuse(), so that lostPairing() already answers correctly when the session
        // stops.
        lostPairing_ = true;
        const std::string& computer = ComputerName::current();
        return refuse(computer + " lost its pairing with " + welcome_.name + "; connect again to pair",
                      computer + "에 " + welcome_.name + " 페어링 정보가 없습니다. 다시 연결해 페어링하세요");
    }
    // The key stays in the state because authOK() needs it to compute the receiver's proof. That
    // one uses the receiver role, ours the sender role, over the same transcript.
    state_ = AwaitingProof{*key};
    link_.send(MessageType::auth, AuthProof{Pairing::proof(*key, Pairing::Role::sender, transcript())});
    context_.setState(L10n::t("Checking the pairing", "페어링 확인 중"));
}

// An answer that nobody awaits ends the session in the same way as a wrong proof.
void TrustStep::authOK(const Bytes& payload) {
    const auto* awaited = std::get_if<AwaitingProof>(&state_);
    if (awaited && carriesProof(payload, Pairing::proof(awaited->key, Pairing::Role::receiver, transcript())))
        return admit(awaited->key, "proved both ways");
    const std::string& name = context_.target.name;
    refuse(name + "'s pairing proof did not match", name + "의 페어링 증명이 맞지 않습니다");
}

void TrustStep::awaitCode() {
    state_ = AwaitingCode{};
    context_.setState(L10n::t("Waiting for the code", "코드 입력 대기 중"));
}

void TrustStep::submitPairingCode(const std::string& code) {
    // A code typed too early, twice or while stopping is dropped silently. `auth` can be
    // dereferenced because AwaitingCode is only reached after welcomed() has checked it.
    if (!std::holds_alternative<AwaitingCode>(state_) || !welcome_.auth->publicKey || context_.isStopping()) return;

    // Each attempt gets a fresh key pair, and its transcript is extended by both public keys. A
    // retry after a wrong code therefore shares no session key with the attempt before.
    const Pairing::PrivateKey ownKey = Pairing::newKey();
    Pairing::Transcript attempt = transcript();
    attempt.senderKey = ownKey.publicKey();
    attempt.receiverKey = *welcome_.auth->publicKey;
    Bytes sessionKey;
    try {
        // The receiver's public key came over the wire, so deriving from it can fail; that ends
        // the session instead of letting the exception escape.
        sessionKey = Pairing::sessionKey(ownKey, attempt.receiverKey, attempt);
    } catch (const platform::CryptoError&) {
        return refuse("The receiver's pairing key is invalid", "수신기의 페어링 키가 올바르지 않습니다");
    }

    // The pairing key is derived now but stays provisional: paired() passes it to keep() only
    // after the receiver has confirmed this same session key and transcript.
    state_ = AwaitingConfirmation{sessionKey, Pairing::pairingKey(sessionKey, code, attempt), attempt};
    link_.send(MessageType::pair, PairConfirm{attempt.senderKey, Pairing::confirm(sessionKey, code, attempt)});
    context_.setState(L10n::t("Pairing", "페어링 중"));
}

void TrustStep::paired(const Bytes& payload) {
    const auto* awaited = std::get_if<AwaitingConfirmation>(&state_);
    if (awaited && carriesProof(payload, Pairing::pairedProof(awaited->sessionKey, awaited->transcript)))
        return keep(awaited->key);
    refuse("The receiver did not confirm the pairing", "수신기가 페어링을 확인하지 않았습니다");
}

// Unlike a failed confirmation in paired(), a refused code lets the user try again. Outside a
// running attempt the message has no effect.
void TrustStep::pairWrong() {
    if (!std::holds_alternative<AwaitingConfirmation>(state_)) return;
    logDetail("the receiver refused the code");
    ++context_.snapshot.wrongCodes;
    awaitCode();
}

// Admission waits for the save. If storing fails, the session stops, so it never runs on a pairing
// that the next session could not find.
void TrustStep::keep(Bytes key) {
    state_ = AwaitingKeyStore{};
    context_.inBackground([pairings = context_.environment.pairings, key, id = *welcome_.receiverID,
                           name = welcome_.name] { return pairings->save(key, id, name); },
                          [this, key](bool saved) {
                              const std::string& computer = ComputerName::current();
                              if (!saved)
                                  return refuse(computer + " could not keep the pairing",
                                                computer + "에 페어링을 저장하지 못했습니다");
                              context_.environment.memory.repairIDs.erase(*welcome_.receiverID);
                              context_.snapshot.pairing.reset();
                              admit(key, "paired with a code");
                          });
}

// Counts only before admission, and only from a receiver that sent both a challenge and an
// identity.
void TrustStep::repairRequested() {
    if (welcome_.auth && welcome_.receiverID && !std::holds_alternative<Admitted>(state_))
        context_.environment.memory.repairIDs.insert(*welcome_.receiverID);
}

// The callback comes last, so that its receiver already finds the link marked as proven and
// provenKey() filled. Without a key the link is not marked, and its trust rests on the interface
// kind alone.
void TrustStep::admit(std::optional<Bytes> key, std::string_view how) {
    if (context_.isStopping()) return;
    if (key) link_.markProven();
    state_ = Admitted{std::move(key)};
    logDetail(fmt::format("admitted by {}: {}", welcome_.name, how));
    onAdmitted_(welcome_);
}

void TrustStep::refuse(std::string_view english, std::string_view korean) {
    context_.session.stop(L10n::t(english, korean));
}

// Empty both before admission and after an admission without proof.
std::optional<Bytes> TrustStep::provenKey() const {
    const auto* admitted = std::get_if<Admitted>(&state_);
    return admitted ? admitted->key : std::nullopt;
}

// Built anew from `nonce_` and the stored welcome, which stay the same during a proof, so
// proveKey() and authOK() work on equal transcripts. The public keys are added only for a code.
Pairing::Transcript TrustStep::transcript() const {
    return {.senderID = context_.options.senderID,
            .receiverID = welcome_.receiverID.value_or(""),
            .senderNonce = nonce_,
            .receiverNonce = welcome_.auth ? welcome_.auth->nonce : Bytes()};
}

} // namespace lumivar::sender
