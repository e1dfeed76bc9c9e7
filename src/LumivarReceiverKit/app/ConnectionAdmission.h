#pragma once

#include "LumivarReceiverKit/app/PairingCodeWindow.h"
#include "LumivarReceiverKit/app/ReceiverServices.h"
#include "LumivarReceiverKit/app/SessionHost.h"
#include "LumivarReceiverKit/session/ReceiverAuth.h"

namespace lumivar::receiver {

/// Judges each accepted connection by its link and the settings, before a byte of it is read, and makes a session for
/// one that may have it. Main queue.
class ConnectionAdmission {
public:
    /// `screen` is null on a computer that cannot draw a stream.
    ConnectionAdmission(const ReceiverServices& services, ReceiverModel& model, ReceiverScreen* screen,
                        SessionHost& host);

    void acceptConnection(const ConnectionRef& connection);

    /// Wrong codes, from the network or on the cable, have locked pairing for the moment.
    bool pairingLocked() const;
    /// The person at the display lets a computer pair again at once.
    void allowPairing();

private:
    ReceiverAuth authFor(Link link, const LinkPolicy& policy);
    void showCode(const std::optional<std::string>& code, const std::string& sender);

    const ReceiverServices& services_;
    ReceiverModel& model_;
    ReceiverScreen* const screen_;
    SessionHost& host_;
    const QueueRef sessionQueue_;
    PairingLimiter pairingLimiter_;
    /// Its own, so that guesses from the network cannot lock the cable out.
    PairingLimiter cablePairingLimiter_;
    PairingCodeWindow codeWindow_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
