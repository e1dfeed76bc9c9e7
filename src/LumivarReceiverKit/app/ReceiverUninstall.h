#pragma once

#include "LumivarCore/services/install/Uninstaller.h"
#include "LumivarReceiverKit/app/SessionHost.h"

namespace lumivar::receiver {

/// Removes the display role's app from this computer, and then ends it. A running session is ended first, but the
/// uninstall does not wait for it longer than `sessionPatience`. Main queue.
class ReceiverUninstall {
public:
    struct Services {
        Installation installation;
        platform::Keychain& keychain;
        KeepAliveAgent agent;
        platform::Path log;
        /// Ends the event loop.
        std::function<void()> quit;
    };

    static constexpr Duration sessionPatience = 5s;

    ReceiverUninstall(SessionHost& host, QueueRef main, Services services);

    /// Asks first.
    void run();

private:
    Uninstaller uninstaller() const;
    /// Runs once, whichever calls it first.
    void finish();

    SessionHost& host_;
    const QueueRef main_;
    const Services services_;
    bool confirmed_ = false;
    bool finished_ = false;
    Subscription sessionEnded_;
    Timer fallback_;
};

} // namespace lumivar::receiver
