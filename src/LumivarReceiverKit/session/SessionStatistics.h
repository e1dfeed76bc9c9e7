#pragma once

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/transport/ProcessMetrics.h"
#include "LumivarReceiverKit/session/SessionContext.h"
#include "LumivarReceiverKit/session/display/HUDTelemetry.h"

namespace lumivar::receiver {

/// The figures that the two sides exchange once a second, and the requests that ride along with the sender's.
/// Session queue.
class SessionStatistics {
public:
    SessionStatistics(SessionContext session, std::function<void(Language)> onLanguage);

    /// Measures this side and sends it.
    void report(double receivedFPS);

    void handleSenderStats(const Bytes& payload);
    /// Throws `FramingError`.
    void handleDeband(const Bytes& payload);

    /// Any thread.
    HUDTelemetry telemetry() const { return telemetry_.get(); }

private:
    void followLanguage(const std::string& name);

    const SessionContext session_;
    const std::function<void(Language)> onLanguage_;
    Guarded<HUDTelemetry> telemetry_;
    ProcessMetrics metrics_;
    std::optional<Language> senderLanguage_;
};

} // namespace lumivar::receiver
