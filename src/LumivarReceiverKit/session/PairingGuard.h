#pragma once

#include "LumivarCore/transport/Pairing.h"
#include "LumivarCore/wire/Welcome.h"
#include "LumivarReceiverKit/session/ReceiverAuth.h"
#include "LumivarReceiverKit/session/SessionContext.h"

#include <variant>

namespace lumivar::receiver {

/// Takes a sender from its `hello` to admission: at once, by the proof of a stored key, or by pairing with a code.
/// Session queue.
class PairingGuard {
public:
    /// A sender that says that it holds a key which we hold too, and the transcript that its proof must cover.
    struct KeyClaim {
        Hello hello;
        Pairing::Transcript transcript;
    };
    struct Mismatch {};
    /// The key, when the proof is made with it; a mismatch when it is made with another; nothing when there is no proof
    /// to judge, or no key to judge it by.
    using Proof = std::variant<std::monostate, Mismatch, Bytes>;

    PairingGuard(SessionContext session, ReceiverAuth auth, std::string receiverName,
                 std::function<void(const Hello&)> onAdmitted);

    const std::string& receiverID() const { return auth_.receiverID; }
    bool expectsHello() const { return std::holds_alternative<AwaitingHello>(step_); }
    /// The sender owes a proof, and until then may say next to nothing.
    bool awaitingProof() const;
    /// The pairing key that was proven or made.
    const std::optional<Bytes>& sessionKey() const { return sessionKey_; }

    /// Sends the welcome, with a challenge in it where one is due.
    void greet(const Hello& hello, Welcome welcome);

    // Both ignore a message that is out of turn or does not decode; the time-out ends such an attempt.
    void handleAuth(const Bytes& payload);
    void handlePair(const Bytes& payload);

    /// The answer to a proof made with another key. Its `bye` asks the sender to pair anew.
    static std::string mismatchReason();
    Duration proofTimeout() const { return auth_.proofTimeout; }
    /// The claim of a hello that names a key in our store, with a fresh nonce for its challenge.
    std::optional<KeyClaim> claimOf(const Hello& hello) const;
    static AuthChallenge challenge(const KeyClaim& claim);
    /// What an `auth` payload proves of the claim.
    Proof check(const KeyClaim& claim, const Bytes& payload) const;
    /// Our half of the proof.
    static AuthProof answer(const KeyClaim& claim, const Bytes& key);
    /// Admits a sender that has proved its key on a connection of its own, in place of whoever was being asked.
    void admitInstead(const KeyClaim& claim, Bytes key);

    /// Ends the attempt that is under way, and takes its code off the screen. A code that nobody tried is no guess.
    void abandon();
    /// Abandons the attempt, to greet a newer request in its place.
    void restart();
    /// The peer has been asked for a key or a code, and has not answered it.
    bool challenged() const;
    /// Whether a hello from that address may push the unanswered challenge of this one aside.
    bool yieldsTo(const std::string& newcomer, const std::string& holder) const;

private:
    struct AwaitingHello {};
    struct AwaitingKey {
        KeyClaim claim;
    };
    struct AwaitingCode {
        Hello hello;
        Pairing::Transcript transcript;
        Pairing::PrivateKey key;
        std::string code;
    };
    struct Admitted {};

    AuthChallenge askForCode(const Hello& hello, Pairing::Transcript transcript);
    static std::string timedOut();
    void giveUpAfter(Duration timeout, Bye bye);
    void rejectCode();
    /// Refuses the sender when pairing is locked, and answers whether it did.
    bool refuseIfLocked();
    void admit(Hello hello, std::optional<Bytes> key);
    void hideCode();

    const SessionContext session_;
    const ReceiverAuth auth_;
    const std::string receiverName_;
    const std::function<void(const Hello&)> onAdmitted_;
    std::variant<AwaitingHello, AwaitingKey, AwaitingCode, Admitted> step_;
    std::optional<Bytes> sessionKey_;
    Timer deadline_;
};

} // namespace lumivar::receiver
