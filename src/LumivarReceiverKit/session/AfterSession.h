#pragma once

#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarReceiverKit/session/SessionFacts.h"

#include <array>

namespace lumivar::receiver {

/// What becomes of the panel, or of the whole computer, when a session has ended.
enum class AfterSession { nothing, sleepDisplay, sleep, shutDown };

constexpr auto rawTexts(AfterSession) {
    return std::array{"nothing", "sleepDisplay", "sleep", "shutDown"};
}

/// What the user's own setting asks for a display without a sender.
constexpr AfterSession withoutSender(ReceiverOptions::OnDisconnect setting) {
    return setting == ReceiverOptions::OnDisconnect::sleepDisplay ? AfterSession::sleepDisplay : AfterSession::nothing;
}

/// `endedHere` says that this side stopped the session, or is reopening it.
inline AfterSession afterSession(const SessionFacts& session, bool endedHere, ReceiverOptions::OnDisconnect setting) {
    if (!session.config || session.config->test || session.relinking() || endedHere) return AfterSession::nothing;
    if (session.powerRequest() == ReceiverPower::sleep) return AfterSession::sleep;
    if (session.powerRequest() == ReceiverPower::shutDown) return AfterSession::shutDown;
    return withoutSender(setting);
}

} // namespace lumivar::receiver
