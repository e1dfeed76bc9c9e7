#pragma once

#include "LumivarReceiverKit/session/SessionContext.h"

namespace lumivar::receiver {

/// Lets this panel behave as the sender's own: the two sleep and wake together, and the sender takes its sound back
/// while this computer's desktop is in front. Each for a sender that has asked for it.
class PanelCoupling {
public:
    explicit PanelCoupling(SessionContext session) : session_(session) {}

    /// Session queue. Throws `FramingError`.
    void handleDisplaySleep(const Bytes& payload);

    // On the main queue.

    void panelWoke();
    void checkStreamInFront();
    /// After a change of desktop, whose animation has to settle first.
    void checkStreamInFrontLater();

private:
    void reportInFront(bool inFront);

    const SessionContext session_;
    bool senderAsleep_ = false;
    bool inFrontSent_ = true;
};

} // namespace lumivar::receiver
