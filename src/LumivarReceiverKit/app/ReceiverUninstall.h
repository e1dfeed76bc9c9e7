#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"
#include "LumivarCore/services/install/Uninstaller.h"

namespace lumivar::receiver {

/// Removes the display role's app from this computer, and then ends it. A running session is ended first, but the
/// uninstall does not wait for it longer than `sessionPatience`. Main queue.
class ReceiverUninstall {
public:
    /// The one running session, as the host holds it.
    struct Session {
        std::function<bool()> exists;
        /// Ends it in a way that leaves the panel alone afterwards.
        std::function<void(const std::string& reason)> stop;
        const Signal<>& ended;
    };

    struct Services {
        Installation installation;
        platform::Keychain& keychain;
        KeepAliveAgent agent;
        platform::Path log;
        /// Ends the event loop.
        std::function<void()> quit;
    };

    static constexpr Duration sessionPatience = 5s;

    ReceiverUninstall(Session session, QueueRef main, Services services);

    /// Asks first.
    void run();

private:
    Uninstaller uninstaller() const;
    /// Runs once, whichever calls it first.
    void finish();

    const Session session_;
    const QueueRef main_;
    const Services services_;
    bool confirmed_ = false;
    bool finished_ = false;
    Subscription sessionEnded_;
    Timer fallback_;
};

} // namespace lumivar::receiver
