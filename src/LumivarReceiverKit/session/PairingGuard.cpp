#include "LumivarReceiverKit/session/PairingGuard.h"

#include "LumivarCore/services/L10n.h"
#include "Platform/crypto/Crypto.h"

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

PairingGuard::PairingGuard(SessionContext session, ReceiverAuth auth, std::string receiverName,
                           std::function<void(const Hello&)> onAdmitted)
    : session_(session), auth_(std::move(auth)), receiverName_(std::move(receiverName)),
      onAdmitted_(std::move(onAdmitted)) {}

bool PairingGuard::awaitingProof() const {
    return expectsHello() ? auth_.required : !std::holds_alternative<Admitted>(step_);
}

void PairingGuard::greet(const Hello& hello, Welcome welcome) {
    const bool claimsKey = hello.paired == true;
    const bool wantsNewKey = hello.repair == true;
    if (!auth_.required && !claimsKey && !wantsNewKey) {
        session_.link.connection().sendJSON(MessageType::welcome, welcome);
        return admit(hello, std::nullopt);
    }
    if (!hello.senderID || !hello.nonce) return session_.link.refuse("pairing needs the sender's identity");

    const Pairing::Transcript transcript{*hello.senderID, auth_.receiverID, *hello.nonce, Pairing::nonce()};
    const bool keyKnown = claimsKey && !wantsNewKey && auth_.store.key(*hello.senderID);
    if (!keyKnown && refuseIfLocked()) return;
    welcome.auth = keyKnown ? askForKey(hello, transcript) : askForCode(hello, transcript);
    session_.link.connection().sendJSON(MessageType::welcome, welcome);
}

AuthChallenge PairingGuard::askForKey(const Hello& hello, Pairing::Transcript transcript) {
    step_ = AwaitingKey{hello, transcript};
    giveUpAfter(auth_.proofTimeout);
    return {.mode = AuthChallenge::Mode::paired, .nonce = transcript.receiverNonce};
}

AuthChallenge PairingGuard::askForCode(const Hello& hello, Pairing::Transcript transcript) {
    const auto key = Pairing::newKey();
    const std::string code = Pairing::code();
    transcript.receiverKey = key.publicKey();
    step_ = AwaitingCode{hello, transcript, key, code};
    session_.queues.postToMain([this, code, sender = hello.name] { auth_.onCode(code, sender); });
    giveUpAfter(auth_.codeTimeout);
    return {.mode = AuthChallenge::Mode::pair, .nonce = transcript.receiverNonce, .publicKey = transcript.receiverKey};
}

void PairingGuard::giveUpAfter(Duration timeout) {
    deadline_ = session_.queues.after(
        timeout, [this] { session_.link.refuse(L10n::t("Pairing timed out", "페어링 시간이 지났습니다")); });
}

void PairingGuard::handleAuth(const Bytes& payload) {
    const auto* step = std::get_if<AwaitingKey>(&step_);
    if (!step) return;
    const auto proof = JSONWire::tryDecode<AuthProof>(payload);
    const auto key = proof ? auth_.store.key(step->transcript.senderID) : std::nullopt;
    if (!key) return;

    if (!Pairing::matches(proof->mac, Pairing::proof(*key, Pairing::Role::sender, step->transcript))) {
        return session_.link.refuse(L10n::t("The pairing no longer matches; connect again to pair",
                                            "페어링이 더 이상 맞지 않습니다. 다시 연결해 페어링하세요"),
                                    true);
    }
    const AuthProof answer{Pairing::proof(*key, Pairing::Role::receiver, step->transcript)};
    session_.link.connection().sendJSON(MessageType::authOK, answer);
    admit(step->hello, key);
}

void PairingGuard::handlePair(const Bytes& payload) {
    const auto* step = std::get_if<AwaitingCode>(&step_);
    if (!step) return;
    const auto confirm = JSONWire::tryDecode<PairConfirm>(payload);
    if (!confirm || refuseIfLocked()) return;

    auto transcript = step->transcript;
    transcript.senderKey = confirm->publicKey;
    const auto shared = confirmedKey(*confirm, step->key, step->code, transcript);
    if (!shared) return rejectCode();

    hideCode();
    auth_.limiter.reset();
    const Bytes key = Pairing::pairingKey(*shared, step->code, transcript);
    if (!auth_.store.save(key, transcript.senderID, step->hello.name)) {
        return session_.link.refuse(
            L10n::t(receiverName_ + " could not keep the pairing", receiverName_ + "에 페어링을 저장하지 못했습니다"));
    }
    session_.link.connection().sendJSON(MessageType::paired, AuthProof{Pairing::pairedProof(*shared, transcript)});
    admit(step->hello, key);
}

void PairingGuard::rejectCode() {
    auth_.limiter.fail(session_.queues.now());
    if (!refuseIfLocked()) session_.link.connection().send({.type = MessageType::pairWrong});
}

bool PairingGuard::refuseIfLocked() {
    if (!auth_.limiter.locked(session_.queues.now())) return false;
    session_.link.refuse(L10n::t("Too many wrong codes on " + receiverName_ + "; try again in a few minutes",
                                 receiverName_ + "에서 코드가 너무 여러 번 틀렸습니다. 몇 분 뒤에 다시 시도하세요"));
    return true;
}

void PairingGuard::hideCode() {
    if (const auto* step = std::get_if<AwaitingCode>(&step_))
        session_.queues.postToMain([this, sender = step->hello.name] { auth_.onCode(std::nullopt, sender); });
}

void PairingGuard::admit(Hello hello, std::optional<Bytes> key) {
    step_ = Admitted{};
    sessionKey_ = std::move(key);
    deadline_.cancel();
    onAdmitted_(hello);
}

} // namespace lumivar::receiver
