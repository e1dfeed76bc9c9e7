#pragma once

#include "LumivarCore/transport/Pairing.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/Welcome.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace lumivar::sender {

class SessionContext;
class SessionLink;

/// Decides whether the receiver at the other end may have this computer's screen: by the key of an earlier pairing, by
/// a code that the user types, or without proof where link and settings allow it. It admits once or stops the session.
///
/// Main queue. The key store may block, so it is asked in the background.
class TrustStep {
public:
    using OnAdmitted = std::function<void(const Welcome&)>;

    TrustStep(SessionContext& context, SessionLink& link, OnAdmitted onAdmitted);

    /// Finds out whether we have paired with the receiver that the session is meant for.
    void recall(std::function<void()> done);
    /// Adds our identity and what was recalled.
    void introduce(Hello& hello) const;

    void welcomed(const Welcome& welcome);
    void authOK(const Bytes& payload);
    void submitPairingCode(const std::string& code);
    void paired(const Bytes& payload);
    void pairWrong();
    /// The receiver does not accept our key any more: the next session with it asks to pair again.
    void repairRequested();

    /// The pairing key that the receiver has proved; none when it was admitted without one.
    std::optional<Bytes> provenKey() const;
    /// The receiver waits for the code that the user is to type.
    bool awaitingCode() const { return std::holds_alternative<AwaitingCode>(state_); }
    /// The receiver asked for the key that we no longer hold: the next session with it asks for a new code.
    bool lostPairing() const { return lostPairing_; }

private:
    struct AwaitingWelcome {};
    struct AwaitingKeyStore {};
    struct AwaitingProof {
        Bytes key;
    };
    struct AwaitingCode {};
    struct AwaitingConfirmation {
        Bytes sessionKey;
        Bytes key;
        Pairing::Transcript transcript;
    };
    struct Admitted {
        std::optional<Bytes> key;
    };
    using State =
        std::variant<AwaitingWelcome, AwaitingKeyStore, AwaitingProof, AwaitingCode, AwaitingConfirmation, Admitted>;

    void lookUpKey(void (TrustStep::*then)(std::optional<Bytes>));
    void judgeUnchallenged(std::optional<Bytes> key);
    void proveKey(std::optional<Bytes> key);
    void awaitCode();
    void keep(Bytes key);
    void admit(std::optional<Bytes> key, std::string_view how);
    void refuse(std::string_view english, std::string_view korean);
    Pairing::Transcript transcript() const;

    SessionContext& context_;
    SessionLink& link_;
    const OnAdmitted onAdmitted_;
    const Bytes nonce_ = Pairing::nonce();
    bool pairedBefore_ = false;
    bool lostPairing_ = false;
    Welcome welcome_;
    State state_;
};

} // namespace lumivar::sender
