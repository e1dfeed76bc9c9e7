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

    /// Takes the code off the screen, if it is there.
    void hideCode();

private:
    struct AwaitingHello {};
    struct AwaitingKey {
        Hello hello;
        Pairing::Transcript transcript;
    };
    struct AwaitingCode {
        Hello hello;
        Pairing::Transcript transcript;
        Pairing::PrivateKey key;
        std::string code;
    };
    struct Admitted {};

    AuthChallenge askForKey(const Hello& hello, Pairing::Transcript transcript);
    AuthChallenge askForCode(const Hello& hello, Pairing::Transcript transcript);
    void giveUpAfter(Duration timeout);
    void rejectCode();
    /// Refuses the sender when pairing is locked, and answers whether it did.
    bool refuseIfLocked();
    void admit(Hello hello, std::optional<Bytes> key);

    const SessionContext session_;
    const ReceiverAuth auth_;
    const std::string receiverName_;
    const std::function<void(const Hello&)> onAdmitted_;
    std::variant<AwaitingHello, AwaitingKey, AwaitingCode, Admitted> step_;
    std::optional<Bytes> sessionKey_;
    Timer deadline_;
};

} // namespace lumivar::receiver
